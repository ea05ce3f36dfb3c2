#!/usr/bin/env bash
# Builds what it runs (fphost, the add-in and its data), registers the built add-in for the
# current user, and starts fphost on the author's own copy of the demo web. The copy is kept
# between runs in $XDG_DATA_HOME/fphost/demo-web and made afresh only when it is missing or
# with --fresh-demo. Other arguments go to fphost.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=no
if [ "${1:-}" = "--fresh-demo" ]; then
  fresh=yes
  shift
fi
./tools/install-deps.sh
build=${BUILD_DIR:-build}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target fphost TolvariFP addin_data
build=$(cd "$build" && pwd)
"$build/bin/fphost" --register "$build/lib/tolvarifp/TolvariFP.so"
web="${XDG_DATA_HOME:-$HOME/.local/share}/fphost/demo-web"
if [ "$fresh" = yes ] || [ ! -d "$web" ]; then
  rm -rf "$web"
  mkdir -p "$web"
  cp -R "$build/share/tolvarifp/demo-web/." "$web/"
fi
echo "Demo web: $web"
exec "$build/bin/fphost" "$@" "$web"
