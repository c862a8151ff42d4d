#!/usr/bin/env bash
# The bad-file corpus (tests/make_bad_pictures.py) through the editor's
# import, through paste and through tesmo-convert, one process per file and
# way: prints each file's wall time and peak memory. A benchmark: it prints
# figures and fails on nothing but a missing program.
#
# Columns: the file's size; for the editor's import (halftone answer) and for
# paste, the milliseconds and megabytes the operation itself added at its
# peak (measured inside bench/bad_file_import) and the outcome; for
# tesmo-convert, the wall time and the peak resident size of the whole
# process (getrusage of the child), with its exit status. The last line gives the
# same for a 1 × 1 PNG: what a process costs before any picture.
#
# Usage: bench/bad_file_costs.sh BUILD_DIR [CORPUS_DIR]
#   BUILD_DIR holds bench/bad_file_import and tesmo-convert (a RelWithDebInfo
#   build without sanitizers gives the figures users see); CORPUS_DIR, if
#   given, is used instead of a freshly made corpus.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: bench/bad_file_costs.sh BUILD_DIR [CORPUS_DIR]}" && pwd)"
driver="$build/bench/bad_file_import"
conv="$build/src/convert/tesmo-convert"
[ -x "$conv" ] || conv="$(find "$build" -name tesmo-convert -type f -perm -u+x | head -1)"
[ -x "$driver" ] || { echo "no $driver: build the bad_file_import target" >&2; exit 1; }
[ -x "$conv" ] || { echo "no tesmo-convert under $build" >&2; exit 1; }

work="$(mktemp -d /tmp/tesmo-bad-files-XXXXXX)"
trap 'rm -rf "$work"' EXIT
corpus="${2:-}"
if [ -z "$corpus" ]; then
  corpus="$work/corpus"
  /usr/bin/python3 "$here/tests/make_bad_pictures.py" "$corpus" >/dev/null
fi
/usr/bin/python3 -c 'from PIL import Image; Image.new("RGB", (1, 1)).save("'"$work"'/one_pixel.png")'

export QT_QPA_PLATFORM=offscreen
# Sanitized builds: no leak report at exit, no abort on a large allocation.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:allocator_may_return_null=1}"

# driver MODE FILE -> "ms MB outcome" (or the failure)
driver_run() {
  local line
  if line="$("$driver" "$1" "$2" 2>/dev/null)"; then echo "$line"; else echo "- - exit$?"; fi
}
# converter FILE -> "s MB status": wall time and peak resident size of the process.
convert_run() {
  /usr/bin/python3 - "$conv" -f -o "$work/out.ico" "$1" <<'PY'
import resource, subprocess, sys, time
t0 = time.monotonic()
status = subprocess.run(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL).returncode
t1 = time.monotonic()
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
print(f"{t1 - t0:.2f} {peak:.1f} {status}")
PY
}

printf "%-48s %9s | %9s %8s %-9s | %9s %8s %-10s | %7s %8s %s\n" \
  file bytes "import ms" "+MB" outcome "paste ms" "+MB" outcome "conv s" "peak MB" status
row() {
  local f="$1" name="$2" imp paste converted
  imp=($(driver_run import-halftone "$f"))
  paste=($(driver_run paste "$f"))
  converted=($(convert_run "$f"))
  printf "%-48s %9d | %9s %8s %-9s | %9s %8s %-10s | %7s %8s %s\n" "$name" "$(stat -c %s "$f")" \
    "${imp[0]}" "${imp[1]}" "${imp[2]:-}" "${paste[0]}" "${paste[1]}" "${paste[*]:2}" \
    "${converted[0]}" "${converted[1]}" "${converted[2]}"
}
for f in "$corpus"/*; do
  [ -f "$f" ] || continue  # fifos and other special files are the tests' business
  row "$f" "$(basename "$f")"
done
row "$work/one_pixel.png" "(baseline: 1x1 PNG)"
