#!/usr/bin/env bash
# What each unit of counted decoding work costs, and whether the counted work
# bounds the time of every calibration case and of every picture of the
# bad-file corpus (bench/import_work.cpp; the costs are in
# src/files/decode_work.h, the figures in docs/import.md).
#   bench/import_work.sh [BUILD_DIR]              CPU times (a Release build)
#   bench/import_work.sh --callgrind [BUILD_DIR]  instructions of each
#       calibration case's decode under callgrind, and per unit: repeatable
#       from run to run and machine to machine, unlike times
# Default BUILD_DIR: build-bench (the bench preset). Prints figures; nothing
# passes or fails.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
callgrind=""
if [ "${1:-}" = "--callgrind" ]; then callgrind=1; shift; fi
build="${1:-$root/build-bench}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" --preset bench -B "$build" >/dev/null
elif ! grep -qx 'TESMO_BUILD_BENCHMARKS:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -DTESMO_BUILD_BENCHMARKS=ON "$build" >/dev/null
fi
cmake --build "$build" --target import_work >/dev/null
bench="$build/bench/import_work"

if [ -z "$callgrind" ]; then
  corpus="$(mktemp -d /tmp/tesmo-work-corpus-XXXXXX)"
  trap 'rm -rf "$corpus"' EXIT
  /usr/bin/python3 "$root/tests/make_bad_pictures.py" "$corpus"
  echo "Load average $(cut -d' ' -f1 /proc/loadavg) at the start."
  exec "$bench" --runs 5 "$corpus"
fi

command -v valgrind >/dev/null || { echo "import_work.sh --callgrind needs valgrind" >&2; exit 1; }
# One run of each case, only its decodes instrumented; the case's own line
# gives its unit and count.
echo "| case | unit | count | instructions | per unit |"
echo "|---|---|---:|---:|---:|"
while read -r name; do
  out="$(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file=/dev/null \
    "$bench" --runs 1 --case "$name" 2>&1)"
  instructions="$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' <<<"$out" | tail -1)"
  line="$(grep "^| $name" <<<"$out" | head -1)"
  unit="$(cut -d'|' -f3 <<<"$line" | xargs)"
  count="$(cut -d'|' -f4 <<<"$line" | xargs)"
  per="—"
  [ -n "$count" ] && [ "$count" -gt 0 ] && per="$(awk -v i="$instructions" -v n="$count" 'BEGIN { printf "%.1f", i / n }')"
  echo "| $name | $unit | $count | $instructions | $per |"
done < <("$bench" --list)
