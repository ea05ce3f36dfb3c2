#!/usr/bin/env bash
# Builds the Debian package of the installed application with CPack into build/package/
# (or $PACKAGE_DIR); prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=$(realpath -m "${PACKAGE_DIR:-$build/package}")
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target fphost TolvariFP addin_data >&2
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >&2
ls "$out"/fphost_*.deb
