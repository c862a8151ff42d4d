#!/usr/bin/env bash
# Time from process start to the first painted window: Tesmo against a minimal
# Qt Widgets window (bench/minimal_window.cpp, the floor for any Qt program),
# started interleaved (tesmo, minimal, tesmo, minimal, ...) on a private Xvfb,
# so that whatever else loads the machine falls on both alike. The stopwatch is
# bench/first_frame: the X server reports the first drawing into the window.
#
# Prints, for each program, the median, quartiles, minimum and maximum in
# milliseconds of the time to the first frame, of the processor time it had
# used by then and of the time it had waited for a processor (which the load
# of the machine adds), then the ratios of the medians and of the rounds, with
# the machine's load average before and after.
#
# Measure a release build: the package's own (scripts/build-package.sh) or
# scripts/build.sh's RelWithDebInfo. A sanitizer build is refused. The two
# benchmark programs are built into it (TESMO_BUILD_BENCHMARKS turned on) when
# missing.
# Usage: bench/startup.sh BUILD_DIR [RUNS [EARLIER_TESMO]]   (RUNS defaults to 31)
# EARLIER_TESMO, another tesmo program (say, built before a change), joins the
# interleave as a third and is compared with the first.
# STARTUP_NICE=-10 (say) runs the X server and the programs at that niceness,
# where the system allows it, so that builds running beside them disturb the
# figures less; it is printed with them.
set -euo pipefail
build="$(cd "${1:?build dir}" && pwd)"
runs="${2:-31}"
earlier="${3:-}"
tesmo="$build/src/shell/tesmo"
minimal="$build/bench/minimal_window"
stopwatch="$build/bench/first_frame"
[ -f "$build/CMakeCache.txt" ] || { echo "startup.sh: $build is no CMake build folder" >&2; exit 2; }
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
build_type="$(cache_value CMAKE_BUILD_TYPE)"
if [ "$(cache_value TESMO_SANITIZE)" = "ON" ] || [ "$(cache_value TESMO_FUZZ)" = "ON" ]; then
  echo "startup.sh: $build is a sanitizer build; measure a release build" >&2
  exit 2
fi
if [ "$build_type" = "Debug" ]; then
  echo "startup.sh: $build is a Debug build; measure a release build" >&2
  exit 2
fi
if [ ! -x "$minimal" ] || [ ! -x "$stopwatch" ]; then
  [ "$(cache_value TESMO_BUILD_BENCHMARKS)" = "ON" ] || cmake -DTESMO_BUILD_BENCHMARKS=ON "$build" >/dev/null
  cmake --build "$build" --target minimal_window first_frame >/dev/null ||
    { echo "startup.sh: could not build the benchmark programs (first_frame needs libxdamage-dev)" >&2; exit 2; }
fi
for f in "$tesmo" "$minimal" "$stopwatch"; do
  [ -x "$f" ] || { echo "startup.sh: $f is missing (build it first)" >&2; exit 2; }
done

run=()
if [ -n "${STARTUP_NICE:-}" ]; then
  nice -n "$STARTUP_NICE" true 2>/dev/null || { echo "startup.sh: cannot run at niceness $STARTUP_NICE" >&2; exit 2; }
  run=(nice -n "$STARTUP_NICE")
  # Where the kernel groups processes by session (autogroup), niceness only
  # ranks them within their session: the script takes a session of its own
  # and gives the whole of it that niceness.
  if [ -z "${STARTUP_OWN_SESSION:-}" ] && [ -e /proc/self/autogroup ]; then
    STARTUP_OWN_SESSION=1 exec setsid --wait bash "$0" "$@"
  fi
  [ ! -e /proc/self/autogroup ] || echo "$STARTUP_NICE" 2>/dev/null >/proc/self/autogroup || true
fi

work="$(mktemp -d)"
fifo="$work/display"; mkfifo "$fifo"
# Xvfb picks a free display itself and says which on the pipe.
"${run[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
bus_pid=""
trap 'kill $xvfb $bus_pid 2>/dev/null; rm -rf "$work"' EXIT
read -r number <"$fifo"

# A desktop session has a session bus, and Qt connects to it at start. Without
# one, its D-Bus library forks to look for a bus launcher, and every page either
# program writes afterwards is copied once more: give both a private bus.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-daemon >/dev/null; then
  { read -r DBUS_SESSION_BUS_ADDRESS; read -r bus_pid; } < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null)
  export DBUS_SESSION_BUS_ADDRESS
fi
bus="${DBUS_SESSION_BUS_ADDRESS:+present}"

# The same surroundings for both: one platform plugin, a private runtime
# folder as a desktop session has, and no Qt debugging switched on.
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_DEBUG_PLUGINS QT_LOGGING_RULES QT_SCALE_FACTOR QT_FONT_DPI

time_one() {  # title piece, program
  if ! "${run[@]}" "$stopwatch" "$1" "$2" 2>"$work/log"; then
    echo "startup.sh: $2 drew no window:" >&2
    tail -5 "$work/log" >&2
    exit 1
  fi
}

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
# One unmeasured start of each, so both begin with warm file and font caches.
time_one "Tesmo[purlo softZelvo]" "$tesmo" >/dev/null
time_one "minimal-qt-window" "$minimal" >/dev/null
[ -z "$earlier" ] || time_one "Tesmo[purlo softZelvo]" "$earlier" >/dev/null
: >"$work/rounds"
for _ in $(seq "$runs"); do
  t="$(time_one "Tesmo[purlo softZelvo]" "$tesmo")"
  m="$(time_one "minimal-qt-window" "$minimal")"
  e="0 0 0"
  [ -z "$earlier" ] || e="$(time_one "Tesmo[purlo softZelvo]" "$earlier")"
  echo "$t $m $e" >>"$work/rounds"
done
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

echo "build:        $build (CMAKE_BUILD_TYPE=${build_type:-none})"
echo "machine:      $(nproc) processors; load average $load_before before, $load_after after${STARTUP_NICE:+; measured at niceness $STARTUP_NICE}"
echo "locale:       ${LC_ALL:-${LANG:-unset}}; $(fc-list 2>/dev/null | wc -l) fonts installed; session bus ${bus:-missing}"
echo "runs:         $runs interleaved rounds (tesmo, minimal${earlier:+, earlier}); milliseconds"
# Each line of rounds: wall, processor and waiting time of tesmo, of the
# minimal window, of the earlier tesmo.
awk '
  function sort(a, n,   i, j, v) {
    for (i = 2; i <= n; ++i) { v = a[i]; for (j = i - 1; j > 0 && a[j] > v; --j) a[j + 1] = a[j]; a[j + 1] = v }
  }
  function q(a, n, p,   x, i) {  # quantile p of the sorted a[1..n], linear between ranks
    x = 1 + (n - 1) * p; i = int(x)
    return i >= n ? a[n] : a[i] + (x - i) * (a[i + 1] - a[i])
  }
  function row(name, a, n) {
    sort(a, n)
    printf "  %-22s %8.1f   %8.1f %8.1f   %8.1f %8.1f\n", name, q(a, n, 0.5), q(a, n, 0.25), q(a, n, 0.75), a[1], a[n]
    return q(a, n, 0.5)
  }
  function block(title, k, ratio,   i, t, m, e, r, d, mt, mm) {
    print title
    for (i = 1; i <= n; ++i) {
      t[i] = col[i, k]; m[i] = col[i, 3 + k]; e[i] = col[i, 6 + k]
      r[i] = m[i] > 0 ? t[i] / m[i] : 0; d[i] = t[i] - e[i]
    }
    mt = row("tesmo", t, n); mm = row("minimal Qt window", m, n)
    if (earlier != "") row("earlier tesmo", e, n)
    if (ratio) {
      sort(r, n)
      printf "  ratio of the medians %.2f (per-round ratios: median %.2f, quartiles %.2f to %.2f)\n",
        mt / mm, q(r, n, 0.5), q(r, n, 0.25), q(r, n, 0.75)
    }
    if (ratio && earlier != "") {
      sort(d, n)
      printf "  tesmo minus earlier: per-round differences, median %+.1f (quartiles %+.1f to %+.1f)\n",
        q(d, n, 0.5), q(d, n, 0.25), q(d, n, 0.75)
    }
  }
  { for (k = 1; k <= 9; ++k) col[NR, k] = $k }
  END {
    n = NR
    printf "  %-22s %8s   %8s %8s   %8s %8s\n", "", "median", "25%", "75%", "min", "max"
    block("from start to the first painted frame", 1, 1)
    block("processor time used by then (all threads)", 2, 1)
    block("time spent waiting for a processor by then (the load of the machine)", 3, 0)
  }' earlier="$earlier" "$work/rounds"
