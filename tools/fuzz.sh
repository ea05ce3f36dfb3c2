#!/usr/bin/env bash
# Builds the fuzz target fuzz/NAME_fuzz.cpp with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/ (or $FUZZ_BUILD_DIR), and runs it for SECONDS on
# its seed corpus fuzz/corpus/NAME/ (new inputs go to build-fuzz/corpus/NAME/).
#   tools/fuzz.sh NAME SECONDS
# A crash, a leak, a broken property or a hang fails the run; the input that did it is printed
# in base64 and in hex with the sanitizer's report, and kept in build-fuzz/artifacts/NAME/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 2 ]; then
  echo "usage: tools/fuzz.sh NAME SECONDS   (NAME: $(ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz.cpp||' | tr '\n' ' '))" >&2
  exit 2
fi
name=$1 seconds=$2
[ -f "fuzz/${name}_fuzz.cpp" ] || { echo "no fuzz target fuzz/${name}_fuzz.cpp" >&2; exit 2; }

build=${FUZZ_BUILD_DIR:-build-fuzz}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only" -DFP_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
if ! cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "fuzz_$name" >"$build/build-$name.log" 2>&1; then
  cat "$build/build-$name.log"
  exit 1
fi

corpus=$build/corpus/$name
artifacts=$build/artifacts/$name
log=$build/fuzz-$name.log
mkdir -p "$corpus" "$artifacts"
dict=()
[ -f "fuzz/$name.dict" ] && dict=("-dict=fuzz/$name.dict")
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen
status=0
"$build/bin/fuzz_$name" "$corpus" "fuzz/corpus/$name" "${dict[@]}" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?

# The last status line gives the coverage reached; the final statistics the executions.
echo "fuzz_$name, $seconds s: $(grep -E $'^#[0-9]+\t' "$log" | tail -1)"

grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' "$log" || true
if [ $status -ne 0 ]; then
  echo "==== fuzz_$name failed (exit $status); its output:"
  cat "$log"
  for input in "$artifacts"/*; do
    [ -f "$input" ] || continue
    echo "==== reproducer $input ($(stat -c %s "$input") bytes), base64:"
    base64 -w 76 "$input"
    echo "==== hex:"
    od -A x -t x1z -v "$input" | head -200
  done
  echo "Reproduce with: $build/bin/fuzz_$name FILE" >&2
  exit 1
fi
