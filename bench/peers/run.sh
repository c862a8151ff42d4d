#!/usr/bin/env bash
# The peer benchmark: installs the peers (bench/peers/setup.sh), builds
# tesmo-convert, the inflate floor and the measuring launcher, draws the
# pictures once (cached), and prints the table. Usage: bench/peers/run.sh [BUILD_DIR] [bench.py options...]
# Environment: TESMO_BENCH_PICTURES (default /tmp/tesmo-bench-pictures).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build-bench}"; shift || true
pictures="${TESMO_BENCH_PICTURES:-/tmp/tesmo-bench-pictures}"

bash "$here/setup.sh"
if [ ! -x "$build/src/convert/tesmo-convert" ]; then
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" --preset bench -B "$build" >/dev/null
  cmake --build "$build" --target tesmo-convert
fi
floor="$build/png_inflate_floor"
if [ ! -x "$floor" ] || [ "$here/png_inflate_floor.cpp" -nt "$floor" ]; then
  g++ -O2 -std=c++17 "$here/png_inflate_floor.cpp" -lz -o "$floor"
fi
measure="$build/measure"
if [ ! -x "$measure" ] || [ "$here/measure.c" -nt "$measure" ]; then
  gcc -O2 "$here/measure.c" -o "$measure"
fi
if [ ! -f "$pictures/.done" ] || [ "$here/make_pictures.py" -nt "$pictures/.done" ]; then
  echo "drawing the pictures into $pictures ..." >&2
  /usr/bin/python3 "$here/make_pictures.py" "$pictures"
  touch "$pictures/.done"
fi
exec /usr/bin/python3 "$here/bench.py" --tesmo "$build/src/convert/tesmo-convert" \
  --pictures "$pictures" --floor "$floor" --measure "$measure" "$@"
