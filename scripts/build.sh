#!/usr/bin/env bash
# Configures and builds Tesmo.
# Usage: scripts/build.sh BUILD_DIR [--target NAME]... [extra cmake args...]
# With --target, only those targets and what they need are built (the run
# command builds the editor alone); without, everything the configuration
# holds, the tests included unless -DTESMO_BUILD_TESTS=OFF.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"; shift
targets=()
while [ "${1:-}" = --target ]; do
  targets+=(--target "$2")
  shift 2
done
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
