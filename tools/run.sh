#!/usr/bin/env bash
# Builds what it runs (fphost, the add-in and its data), registers the built add-in for the
# current user, and starts fphost on the author's own copy of the demo web. The copy is kept
# between runs in $XDG_DATA_HOME/fphost/demo-web and made afresh only when it is missing or
# with --fresh-demo. With --server a fresh copy is served over WebDAV (Apache httpd with
# mod_dav on 127.0.0.1) and fphost opens it by its address. Other arguments go to fphost.
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=no
server=no
while [ "${1:-}" = "--fresh-demo" ] || [ "${1:-}" = "--server" ]; do
  [ "$1" = "--fresh-demo" ] && fresh=yes || server=yes
  shift
done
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
if [ "$server" = yes ]; then
  served=$(mktemp -d "${TMPDIR:-/tmp}/tolvari-served-XXXXXX")
  cp -R "$build/share/tolvarifp/demo-web/." "$served/"
  coproc DAV { exec python3 e2e/dav_server.py "$served"; }
  trap 'kill "$DAV_PID" 2>/dev/null; wait "$DAV_PID" 2>/dev/null; rm -rf "$served"' EXIT
  read -r address <&"${DAV[0]}"
  echo "Served at: $address"
  "$build/bin/fphost" "$@" "$address"
  exit
fi
echo "Demo web: $web"
exec "$build/bin/fphost" "$@" "$web"
