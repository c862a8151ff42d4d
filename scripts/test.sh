#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tesmo with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors (the sanitize preset of
# CMakePresets.json, the benchmark programs included), runs every test (unit,
# GUI, end-to-end), then a short fuzz run. Arguments go to ctest (e.g. -R pattern).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
# The Windows toolchain (Qt and the picture libraries for MinGW-w64, in a cache
# outside the clone): built once, about 40 minutes on two cores, and found
# there on every later run. The Windows checks (ctest wine.*) build with it.
bash "$here/scripts/windows-toolchain.sh" >/dev/null
build="${TESMO_TEST_BUILD_DIR:-$here/build-test}"
cmake -S "$here" --preset sanitize -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"
# Leak checks are set per test (tests/sanitizer_env.cmake): on for the unit,
# converter and GUI tests, off for the end-to-end ones. This is the default
# for anything else.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Function names in a sanitizer's report (llvm-14, from scripts/setup.sh).
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ]; then
  export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
  export UBSAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer
fi
(cd "$build" && ctest --output-on-failure -j "$(nproc)" "$@")

# A short, bounded fuzz run of the import and the encoder (clang, libFuzzer).
if [ -z "${TESMO_SKIP_FUZZ:-}" ]; then
  env -u ASAN_OPTIONS -u UBSAN_OPTIONS FUZZ_SECONDS="${FUZZ_SECONDS:-20}" bash "$here/fuzz/run_short.sh" "${TESMO_FUZZ_BUILD_DIR:-$here/build-fuzz}"
fi
