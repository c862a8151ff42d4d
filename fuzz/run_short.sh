#!/usr/bin/env bash
# A short, bounded fuzz run of every target, for CI: builds the clang fuzz
# build, replays the regression inputs (fuzz/regressions/TARGET/*) and the
# whole seed corpus (the tests' bad pictures, hostile ones included, and the
# benchmark's pictures drawn small), then fuzzes each target for
# FUZZ_SECONDS (default 20) from those seeds. Exits non-zero on any crash,
# leak, time-out or memory overrun; the input that caused it is left in
# $FUZZ_OUT (default BUILD_DIR/fuzz-out).
#
# Limits, sound by construction (docs/import.md, "Budgets"). Time: every
# decode counts its work and stops once the count passes 0.9 s plus 0.1 s
# per MB of the reference machine's CPU time in a Release build, which the
# count is at least (bench/import_work); 0.1 s more covers what is not
# counted. A target decodes each input at most DECODES times: fuzz_import
# stages it once (as a PNG when it starts with PNG's signature, else by its
# contents: the other way refuses it before any decoding) and decodes it
# whole once, 2; fuzz_file does the same from a file and from memory, 4;
# fuzz_encode reads back one icon, 1. So an input of B bytes takes at most
# DECODES x (1 s + 0.1 s x B / 10^6) of Release CPU time. This build is
# sanitized and instrumented for coverage, which makes our code SLOWDOWN
# times slower (measured with bench/import_work in this build against the
# same counts: at most 6, a 1-bit BMP's conversion and fitting; libpng,
# libjpeg, giflib and zlib are not instrumented), and
# at load 8 on two cores a process gets at least 2/9 of a core: LOAD 4.5
# times its CPU time in wall time. The timeout (wall time, libFuzzer's
# -timeout) is the product, rounded up: an input that takes longer does
# work the decoders do not count, a regression. Memory: one decode's budget,
# 64 MiB + 100 x the input's size, is the largest single allocation
# (-malloc_limit_mb: a decoder allocating what a header claims trips it at
# once), and the fuzzer's own resident size (about 130 MB after 30 s, a
# 32 MB sanitizer quarantine included) plus that budget plus room for the
# corpus to grow is the resident limit (-rss_limit_mb).
# Usage: fuzz/run_short.sh [BUILD_DIR]   (default: build-fuzz beside fuzz/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
out="${FUZZ_OUT:-$build/fuzz-out}"
targets=(fuzz_import fuzz_file fuzz_encode)
declare -A decodes=([fuzz_import]=2 [fuzz_file]=4 [fuzz_encode]=1)
slowdown=6 load=4.5
# The limits for inputs of up to $2 bytes on target $1.
limits_for() {
  awk -v n="${decodes[$1]}" -v b="$2" -v s="$slowdown" -v l="$load" 'BEGIN {
    t = n * (1 + 0.1 * b / 1e6) * s * l; timeout = int(t) + (t > int(t))
    m = 64 + 100 * b / 1048576; malloc = int(m) + (m > int(m))
    printf "-timeout=%d -malloc_limit_mb=%d -rss_limit_mb=%d", timeout, malloc, malloc + 192 }'
}

bash "$root/scripts/setup.sh"
# The fuzz preset (CMakePresets.json): clang, everything instrumented for
# libFuzzer and sanitized, warnings as errors.
cmake -S "$root" --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "$(nproc)"

# Seeds: the import tests' corpus and the benchmark's pictures, drawn small.
seeds="$build/fuzz-seeds"
if [ ! -d "$seeds/import" ] || [ "$root/tests/make_bad_pictures.py" -nt "$seeds/import" ]; then
  rm -rf "$seeds"
  mkdir -p "$seeds/import" "$seeds/encode"
  /usr/bin/python3 "$root/tests/make_bad_pictures.py" "$seeds/import"
  /usr/bin/python3 "$root/bench/peers/make_pictures.py" "$seeds/import" --small
  # A valid 64-megapixel picture takes seconds per run under the sanitizers:
  # the limit tests keep it, the short run would spend its time on it.
  rm -f "$seeds/import/bomb_64mp.png"
  # Encoder seeds: background + pixels as the target reads them.
  /usr/bin/python3 - "$seeds/encode" <<'PY'
import os, sys
d = sys.argv[1]
bg = bytes([0x00, 0x63, 0xB1, 0])
open(os.path.join(d, "all_background"), "wb").write(bg + bg * 1024)
open(os.path.join(d, "stripes"), "wb").write(bg + b"".join(
    (bg if (i // 8) % 2 else bytes([i % 256, 255 - i % 256, 7, 0])) for i in range(1024)))
open(os.path.join(d, "short"), "wb").write(b"\x01\x02")
PY
  ln -s import "$seeds/file"  # the same pictures, from a file
fi

# A small quarantine: freed memory held back for use-after-free checks
# counts against the resident limit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:quarantine_size_mb=32"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Function names in a failure's report: clang's own symbolizer (llvm-14,
# from scripts/setup.sh; clang alone does not bring it).
for symbolizer in "${ASAN_SYMBOLIZER_PATH:-}" /usr/lib/llvm-14/bin/llvm-symbolizer \
    "$(command -v llvm-symbolizer || true)"; do
  if [ -n "$symbolizer" ] && [ -x "$symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH="$symbolizer" UBSAN_SYMBOLIZER_PATH="$symbolizer"
    break
  fi
done
[ -n "${ASAN_SYMBOLIZER_PATH:-}" ] ||
  echo "warning: no llvm-symbolizer: a failure's report will have no function names" >&2
mkdir -p "$out"
status=0
for t in "${targets[@]}"; do
  seed_dir="$seeds/${t#fuzz_}"
  reg="$here/regressions/$t"
  # Inputs up to 64 KiB: larger seeds are cut, which still reaches every
  # decoder and runs many times faster than whole pictures. Reading from a
  # file needs more than one 64 KiB piece to reach the pieces' edges.
  max_len=65536
  [ "$t" = fuzz_file ] && max_len=200000
  read -r -a limits <<<"$(limits_for "$t" "$max_len")"
  if [ -d "$reg" ] && [ -n "$(ls -A "$reg")" ]; then
    echo "== $t: replaying $(ls "$reg" | wc -l) regression inputs" >&2
    "$build/fuzz/$t" "${limits[@]}" -runs=1 "$reg"/* >"$out/$t-regressions.log" 2>&1 ||
      { status=1; echo "$t: a regression input fails again (see $out/$t-regressions.log)" >&2; }
  fi
  if [ "$t" != fuzz_encode ]; then
    # Every seed once, under the limits of its size: the hostile pictures
    # must keep within them. The seeds up to max_len in one run, each larger
    # one in a run of its own with its own limits.
    mapfile -t small < <(find -L "$seed_dir" -type f -size -$((max_len + 1))c | sort)
    mapfile -t large < <(find -L "$seed_dir" -type f -size +"$max_len"c | sort)
    echo "== $t: replaying $((${#small[@]} + ${#large[@]})) seed pictures under the limits" >&2
    "$build/fuzz/$t" "${limits[@]}" -runs=1 "${small[@]}" >"$out/$t-seeds.log" 2>&1 ||
      { status=1; echo "$t: a seed picture breaks a limit (see $out/$t-seeds.log)" >&2;
        grep -E "Running|ERROR|timeout|out-of-memory|malloc" "$out/$t-seeds.log" | tail -5 >&2; }
    for f in "${large[@]}"; do
      read -r -a own <<<"$(limits_for "$t" "$(stat -L -c %s "$f")")"
      "$build/fuzz/$t" "${own[@]}" -runs=1 "$f" >>"$out/$t-seeds.log" 2>&1 ||
        { status=1; echo "$t: seed $f breaks a limit (${own[*]}; see $out/$t-seeds.log)" >&2;
          grep -E "ERROR|timeout|out-of-memory|malloc" "$out/$t-seeds.log" | tail -3 >&2; }
    done
  fi
  corpus="$out/$t-corpus"
  mkdir -p "$corpus"
  echo "== $t: fuzzing for ${seconds}s (${limits[*]})" >&2
  if ! "$build/fuzz/$t" "$corpus" "$seed_dir" -max_total_time="$seconds" "${limits[@]}" \
      -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$out/$t-" \
      >"$out/$t.log" 2>&1; then
    status=1
    echo "$t: FAILED; input saved as $(ls "$out"/"$t"-crash-* "$out"/"$t"-leak-* "$out"/"$t"-timeout-* "$out"/"$t"-oom-* 2>/dev/null | tr '\n' ' ')" >&2
    tail -40 "$out/$t.log" >&2
  else
    grep -E "stat::number_of_executed_units|cov:" "$out/$t.log" | tail -2 >&2
  fi
done
exit "$status"
