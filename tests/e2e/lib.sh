# Shared helpers of the end-to-end tests: a private Xvfb, the real program in
# it, the window found by its caption, screenshots and pixel reads.
# Source it from a test script; it sets `set -euo pipefail` and cleans up on exit.

set -euo pipefail
# skip WHAT_IS_MISSING: skipped here, failed in CI.
source "$(dirname "${BASH_SOURCE[0]}")/../skip.sh"

: "${TESMO_BIN:?TESMO_BIN must name the tesmo program}"
PY=/usr/bin/python3
E2E_TMP="$(mktemp -d /tmp/tesmo-e2e.XXXXXX)"
E2E_PIDS=()

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A process that does not end on TERM within 5 s is killed: the test's end
  # must never wait on one.
  for pid in "${E2E_PIDS[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts a private Xvfb (screen size $1, default 1024x768) and exports DISPLAY.
# Xvfb picks a free display itself (-displayfd), so tests running side by side
# never race for a number; -noreset keeps it from resetting, and refusing
# connections for a moment, each time its last client leaves.
start_xvfb() {
  local size="${1:-1024x768}" fifo="$E2E_TMP/displayfd" number=""
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
  local pid=$!
  E2E_PIDS+=("$pid")
  read -r -t 30 number <"$fifo" || true
  [ -n "$number" ] || { cat "$E2E_TMP/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$number"
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xvfb :$number does not answer"
}

# Starts the editor with the given arguments, in a scratch home, on the X server.
start_tesmo() {
  export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/home/.local/share"
  export XDG_RUNTIME_DIR="$E2E_TMP/run" QT_QPA_PLATFORM=xcb LANG=ja_JP.UTF-8
  mkdir -p "$HOME/Desktop" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  "$TESMO_BIN" "$@" >"$E2E_TMP/tesmo.log" 2>&1 &
  TESMO_PID=$!
  E2E_PIDS+=("$TESMO_PID")
}

# Waits up to TITLE_WAIT_S seconds (30) for a window whose title is exactly $1
# among those that `xdotool search "${@:2}"` finds (xdotool's own patterns
# cannot hold every title); sets FOUND to its id, or to "" when none came.
# Fails when the program TESMO_PID ends, showing its log TESMO_LOG.
wait_for_title() {
  local title="$1" cand deadline=$((SECONDS + ${TITLE_WAIT_S:-30}))
  shift
  FOUND=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    for cand in $(xdotool search "$@" 2>/dev/null || true); do
      if [ "$(xdotool getwindowname "$cand" 2>/dev/null || true)" = "$title" ]; then
        FOUND="$cand"
        return 0
      fi
    done
    kill -0 "$TESMO_PID" 2>/dev/null ||
      { cat "${TESMO_LOG:-$E2E_TMP/tesmo.log}" >&2; fail "the program ended"; }
    sleep 0.1
  done
}

# The visible dialog windows (file dialogs, message boxes; tool tips are not
# dialogs) among those that `xdotool search --onlyvisible "$@"` finds.
dialog_windows() {
  local w
  for w in $(xdotool search --onlyvisible "$@" 2>/dev/null || true); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG && echo "$w"
  done
  return 0
}

# Makes `xdg-open` a stand-in that records each call as a line of OPENED (the
# number of arguments, then each after a tab), first on the PATH.
record_opener() {
  OPENED="$E2E_TMP/opened.txt"
  mkdir -p "$E2E_TMP/bin"
  cat >"$E2E_TMP/bin/xdg-open" <<OPENER
#!/bin/sh
{ printf '%s' "\$#"; for a in "\$@"; do printf '\t%s' "\$a"; done; printf '\n'; } >>"$OPENED"
OPENER
  chmod +x "$E2E_TMP/bin/xdg-open"
  export PATH="$E2E_TMP/bin:$PATH"
  unset BROWSER
}

# Waits up to OPENER_WAIT_S seconds (20) for line $1 of the opener's record;
# prints it.
opened_line() {
  local deadline=$((SECONDS + ${OPENER_WAIT_S:-20}))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if [ -f "$OPENED" ] && [ "$(wc -l <"$OPENED")" -ge "$1" ]; then
      sed -n "${1}p" "$OPENED"
      return 0
    fi
    sleep 0.1
  done
  fail "the opener was not called (call $1)"
}

# Waits for a window whose caption is exactly $1; sets WIN, WIN_X, WIN_Y (the
# client area's top-left on the screen).
find_window() {
  local caption="$1"
  # xdotool's pattern cannot hold the Japanese part: search by the ASCII
  # suffix, then compare whole captions.
  wait_for_title "$caption" --name 'Tesmo\[purlo softZelvo\]$'
  WIN="$FOUND"
  [ -n "$WIN" ] || fail "no window named '$caption'"
  # Let it map and paint.
  xdotool windowactivate --sync "$WIN" >/dev/null 2>&1 || true
  sleep 0.5
  eval "$(LC_ALL=C xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {print "WIN_X=" $4}
                                      /Absolute upper-left Y/ {print "WIN_Y=" $4}
                                      /Width:/ {print "WIN_W=" $2}
                                      /Height:/ {print "WIN_H=" $2}')"
}

# Waits for a window titled exactly $1 and presses the key $2 in it.
answer_dialog() {
  local title="$1" key="$2" dialog
  wait_for_title "$title" --onlyvisible --name '.'
  dialog="$FOUND"
  [ -n "$dialog" ] || fail "no dialog '$title'"
  # No window manager runs: give it the keyboard focus directly.
  xdotool windowfocus --sync "$dialog" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool key "$key"
}

# Screenshot of the whole screen into $1 (PNG).
screenshot() {
  sleep 0.3
  import -window root "png:$1"
  # Keep every screenshot for a person to look at, when asked to.
  if [ -n "${TESMO_E2E_KEEP:-}" ]; then
    mkdir -p "$TESMO_E2E_KEEP"
    cp "$1" "$TESMO_E2E_KEEP/$(basename "$0" .sh)-$(basename "$1")"
  fi
}

# The RGB of client pixel (x, y) in screenshot $1, as rrggbb.
pixel() {
  "$PY" - "$1" "$((WIN_X + $2))" "$((WIN_Y + $3))" <<'PYEOF'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
r, g, b = img.getpixel((int(sys.argv[2]), int(sys.argv[3])))
print(f"{r:02x}{g:02x}{b:02x}")
PYEOF
}

expect_pixel() {
  local shot="$1" x="$2" y="$3" want="$4" got
  got="$(pixel "$shot" "$x" "$y")"
  [ "$got" = "$want" ] || fail "pixel ($x, $y) is $got, want $want"
}

# Pointer actions in client coordinates.
pointer_to() {
  local x="$((WIN_X + $1))" y="$((WIN_Y + $2))"
  # --sync waits for the pointer to move, which never comes when it is
  # already there.
  if [ "$(xdotool getmouselocation --shell | sed -n '1,2p' | tr '\n' ' ')" = "X=$x Y=$y " ]; then
    return 0
  fi
  xdotool mousemove --sync "$x" "$y"
  sleep 0.05
}
click_at() { pointer_to "$1" "$2"; xdotool click 1; sleep 0.1; }
drag() {  # x1 y1 x2 y2: press at the first point, move in steps, release at the second
  local x1="$1" y1="$2" x2="$3" y2="$4" i
  pointer_to "$x1" "$y1"
  xdotool mousedown 1
  sleep 0.05
  for i in 1 2 3 4 5 6 7 8; do
    pointer_to "$((x1 + (x2 - x1) * i / 8))" "$((y1 + (y2 - y1) * i / 8))"
  done
  xdotool mouseup 1
  sleep 0.2
}
source "$(dirname "${BASH_SOURCE[0]}")/geometry.sh"
