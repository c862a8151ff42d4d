#!/usr/bin/env bash
# A short, bounded fuzz run of every target, for CI: builds the clang fuzz
# build, replays the regression inputs (fuzz/regressions/TARGET/*) and the
# whole seed corpus (the tests' bad pictures, hostile ones included, and the
# benchmark's pictures drawn small), then fuzzes each target for
# FUZZ_SECONDS (default 20) from those seeds. Exits non-zero on any crash,
# leak, time-out or memory overrun; the input that caused it is left in
# $FUZZ_OUT (default BUILD_DIR/fuzz-out).
#
# The limits per input come from the import's budgets: a picture may take
# at most 1 s plus 0.1 s per MB of file and 64 MiB plus 100 times the file's
# size. Inputs are at most 64 KiB and the import target makes three pictures
# of each (as PNG, as any other format, whole), so:
# - -timeout=4: 3 × (1 s + 0.1 s × 0.0625) = 3.02 s, in whole seconds;
# - -malloc_limit_mb=71: one picture's memory, 64 MiB + 100 × 64 KiB =
#   70.25 MiB; no single allocation may be larger (a decoder allocating what
#   a header claims trips it at once);
# - -rss_limit_mb=256: the fuzzer's own resident size (about 130 MB after
#   30 s, a 32 MB sanitizer quarantine included) plus one picture's 71 MiB,
#   with room for the corpus to grow.
# Usage: fuzz/run_short.sh [BUILD_DIR]   (default: build-fuzz beside fuzz/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${1:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-20}"
out="${FUZZ_OUT:-$build/fuzz-out}"
targets=(fuzz_import fuzz_file fuzz_encode)
limits=(-timeout=4 -malloc_limit_mb=71 -rss_limit_mb=256)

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
mkdir -p "$out"
status=0
for t in "${targets[@]}"; do
  seed_dir="$seeds/${t#fuzz_}"
  reg="$here/regressions/$t"
  if [ -d "$reg" ] && [ -n "$(ls -A "$reg")" ]; then
    echo "== $t: replaying $(ls "$reg" | wc -l) regression inputs" >&2
    "$build/fuzz/$t" "${limits[@]}" -runs=1 "$reg"/* >"$out/$t-regressions.log" 2>&1 ||
      { status=1; echo "$t: a regression input fails again (see $out/$t-regressions.log)" >&2; }
  fi
  if [ "$t" != fuzz_encode ]; then
    # Every seed once, under the limits: the hostile pictures must pass them.
    mapfile -t files < <(find -L "$seed_dir" -type f | sort)
    echo "== $t: replaying ${#files[@]} seed pictures under the limits" >&2
    "$build/fuzz/$t" "${limits[@]}" -runs=1 "${files[@]}" >"$out/$t-seeds.log" 2>&1 ||
      { status=1; echo "$t: a seed picture breaks a limit (see $out/$t-seeds.log)" >&2;
        grep -E "Running|ERROR|timeout|out-of-memory|malloc" "$out/$t-seeds.log" | tail -5 >&2; }
  fi
  corpus="$out/$t-corpus"
  mkdir -p "$corpus"
  echo "== $t: fuzzing for ${seconds}s" >&2
  # Inputs up to 64 KiB: larger seeds are cut, which still reaches every
  # decoder and runs many times faster than whole pictures. Reading from a
  # file needs more than one 64 KiB piece to reach the pieces' edges.
  max_len=65536
  [ "$t" = fuzz_file ] && max_len=200000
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
