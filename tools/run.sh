#!/usr/bin/env bash
# Builds when needed, registers the built add-in for the current user, and starts fphost on a
# fresh copy of the demo web. With --server the copy is served over WebDAV (Apache httpd with
# mod_dav on 127.0.0.1) and fphost opens it by its address. Extra arguments go to fphost.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/install-deps.sh
./tools/build.sh
build=$(cd "${BUILD_DIR:-build}" && pwd)
"$build/bin/fphost" --register "$build/lib/tolvarifp/TolvariFP.so"
web=$(mktemp -d "${TMPDIR:-/tmp}/tolvari-demo-XXXXXX")
cp -R "$build/share/tolvarifp/demo-web/." "$web/"
echo "Demo web: $web"
if [ "${1:-}" != "--server" ]; then
  exec "$build/bin/fphost" "$@" "$web"
fi
shift
coproc DAV { exec python3 e2e/dav_server.py "$web"; }
trap 'kill "$DAV_PID" 2>/dev/null || true' EXIT
read -r address <&"${DAV[0]}"
echo "Served at: $address"
"$build/bin/fphost" "$@" "$address"
