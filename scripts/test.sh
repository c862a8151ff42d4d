#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tesmo with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test (unit, GUI, end-to-end).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
build="${TESMO_TEST_BUILD_DIR:-$here/build-test}"
bash "$here/scripts/build.sh" "$build" -DTESMO_SANITIZE=ON
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
