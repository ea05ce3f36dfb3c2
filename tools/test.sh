#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test; a run in which no test ran fails.
#   tools/test.sh              the plain build in build/ (or $BUILD_DIR)
#   tools/test.sh --sanitize   clang with AddressSanitizer and UndefinedBehaviorSanitizer in
#                              build-asan/ (or $BUILD_DIR); any sanitizer report, in a test or in a
#                              host it started, fails the run and is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=false
case "${1:-}" in
  "") ;;
  --sanitize) sanitize=true ;;
  *) echo "usage: tools/test.sh [--sanitize]" >&2; exit 2 ;;
esac
./tools/install-deps.sh

if ! $sanitize; then
  ./tools/build.sh
  build=${BUILD_DIR:-build}
  export QT_QPA_PLATFORM=offscreen
  exec ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${JOBS:-$(nproc)}" --timeout 300
fi

build=${BUILD_DIR:-build-asan}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Line tables only: reports name files and lines, and the build is much quicker than with
# full debug information.
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DFP_BENCHMARKS=OFF -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags"
BUILD_DIR=$build ./tools/build.sh

# Reports go to files, so that those of hosts the end-to-end tests start are not lost in
# their captured output.
reports=$(realpath "$build")/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
# detect_odr_violation=1 reports globals defined twice with different sizes, not a library
# loaded twice under two names (a test loads a copy of the platform library as a module).
# new_delete_type_mismatch is checked on sized deletes only, which clang 14 does not emit for the
# project: its reports come from the Chromium inside Qt WebEngine alone.
export ASAN_OPTIONS="log_path=$reports/asan:detect_stack_use_after_return=1:strict_init_order=1:detect_odr_violation=1:new_delete_type_mismatch=0"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(realpath tools/lsan.supp):print_suppressions=0"
# Tests that measure memory read it to know that the figures are not the plain build's.
export FP_SANITIZERS=address,undefined
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${JOBS:-$(nproc)}" --timeout 300 || status=$?
if [ -n "$(ls -A "$reports")" ]; then
  for report in "$reports"/*; do
    echo "==== $report"
    cat "$report"
  done
  echo "The sanitizers reported faults (above)." >&2
  status=1
fi
exit $status
