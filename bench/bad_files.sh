#!/usr/bin/env bash
# What each picture of the bad-file corpus (tests/make_bad_pictures.py, the
# hostile files included, and its variants) costs through the editor's import
# (bench/import_one: ImportPicture, halftone) and through tesmo-convert: CPU
# time, wall time and peak memory of each run, beside the budget for the
# file's size (1 s + 0.1 s per MB of CPU; 64 MiB + 100 times the file over
# what the program holds for a 1x1 picture). Prints a table; nothing passes
# or fails.
# Usage: bench/bad_files.sh [BUILD_DIR]   (default: build-bench, made with the
# bench preset: a Release build; an existing build gets the benchmark programs
# turned on)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-$root/build-bench}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" --preset bench -B "$build" >/dev/null
elif ! grep -qx 'TESMO_BUILD_BENCHMARKS:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -DTESMO_BUILD_BENCHMARKS=ON "$build" >/dev/null
fi
cmake --build "$build" --target tesmo-convert import_one >/dev/null
corpus="$(mktemp -d /tmp/tesmo-bad-files-XXXXXX)"
trap 'rm -rf "$corpus"' EXIT
/usr/bin/python3 "$root/tests/make_bad_pictures.py" "$corpus"
exec /usr/bin/python3 "$here/bad_files.py" --convert "$build/src/convert/tesmo-convert" \
  --import "$build/bench/import_one" "$corpus"
