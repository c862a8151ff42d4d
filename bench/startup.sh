#!/usr/bin/env bash
# Time from process start to a visible, painted window: Tesmo beside a minimal
# Qt Widgets window (the floor for any Qt program), each started RUNS times on
# a private Xvfb. Prints the median and the spread in milliseconds.
# Usage: bench/startup.sh BUILD_DIR [RUNS]
set -euo pipefail
build="${1:?build dir}"
runs="${2:-15}"
# Xvfb picks a free display itself and says which on the pipe.
fifo=$(mktemp -u); mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$fifo" "$fifo.err"' EXIT
read -r number <"$fifo"
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb

measure() {  # program, window title
  local times=()
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N)
    "$1" >/dev/null 2>>"$fifo.err" &
    local pid=$!
    # The window is mapped and visible: Qt has painted its first frame by then.
    local waited=0
    until xdotool search --onlyvisible --name "$2" >/dev/null 2>&1; do
      sleep 0.005
      waited=$((waited + 1))
      if ((waited > 4000)) || ! kill -0 "$pid" 2>/dev/null; then
        echo "$3: no window appeared" >&2
        return 1
      fi
    done
    t1=$(date +%s%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    times+=($(((t1 - t0) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk -v name="$3" '
    { a[NR] = $1 } END { printf "%-22s median %4d ms   min %4d ms   max %4d ms   (%d runs)\n",
      name, a[int((NR + 1) / 2)], a[1], a[NR], NR }'
}

measure "$build/bench/minimal_window" "minimal-qt-window" "minimal Qt window"
measure "$build/src/shell/tesmo" "Tesmo\\[purlo" "tesmo"
