#!/usr/bin/env bash
# Builds when needed, registers the built add-in for the current user, and starts fphost on a
# fresh copy of the demo web. Extra arguments go to fphost.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
./tools/build.sh
build=$(cd "${BUILD_DIR:-build}" && pwd)
"$build/bin/fphost" --register "$build/lib/tolvarifp/TolvariFP.so"
web=$(mktemp -d "${TMPDIR:-/tmp}/tolvari-demo-XXXXXX")
cp -R "$build/share/tolvarifp/demo-web/." "$web/"
echo "Demo web: $web"
exec "$build/bin/fphost" "$@" "$web"
