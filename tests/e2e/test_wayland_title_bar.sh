#!/usr/bin/env bash
# Nothing the title bar offers on Wayland ends Tesmo. Qt draws the title bar
# itself on weston, with a maximise button whatever the window's size; a
# compositor that maximises a window demands exactly its size. Under weston's
# X11 back end inside Xvfb, with a drawing not saved: the maximise button
# (twice), a double click on the title, and the minimise button leave the
# program running, at its own size, the drawing intact, the protocol log
# without an error. Then in link mode: after the maximise button, the close
# button hands the icon over as ever (both files written, the companion told
# "123_1"), and the program ends with status 0.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
source "$here/wayland.sh"

COMPANION="${TESMO_BUILD_DIR:?}/tests/support/fake_companion"
[ -x "$COMPANION" ] || fail "no stand-in companion at $COMPANION"

# The title bar Qt draws (bradient): 30 pixels above the client area, buttons
# 18 pixels wide at its right end, 5 apart, 8 from the edge; the window's
# edge is 3 pixels outside the client area. In client coordinates:
TITLE_Y=-15
CLOSE_X=$((798 + 3 - 8 - 18 / 2))
MAXIMISE_X=$((CLOSE_X - 18 - 5))
MINIMISE_X=$((MAXIMISE_X - 18 - 5))

alive() {
  kill -0 "$TESMO_PID" 2>/dev/null || {
    tail -30 "$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log" >&2
    fail "tesmo ended after $1"
  }
}

title_click() {  # client x, what for
  xdotool mousemove --sync $((WIN_X + $1)) $((WIN_Y + TITLE_Y)) click 1
  sleep 1.5  # the compositor's answer, and Qt's to it
  alive "$2"
  no_protocol_error
}

# The window at its own place and size, with the red cell (5, 6) still there.
check_intact() {
  local shot="$E2E_TMP/$1.png"
  xdotool mousemove --sync $((WIN_X + 100)) $((WIN_Y + 300))
  sleep 0.5
  wayland_screenshot "$shot"
  check_window_pixels "$shot"
  expect_pixel "$shot" "$(cell_x 5)" "$(cell_y 6)" ff0000
  # Nothing of the window beyond its size: right of the client area and its
  # 3-pixel edge lies weston's background.
  [ "$(pixel "$shot" $((798 + 20)) 300)" != c0ffc0 ] || fail "$1: the window grew wider"
}

start_xvfb 1024x768
start_weston x11-backend.so tesmo-title --output-count=1

# --- A drawing not saved, and every button of the title bar -------------------
start_tesmo_wayland
wait_for_frame
wayland_screenshot "$E2E_TMP/start.png"
xdotool mousemove --sync $((WIN_X + $(control_x paletteCell12))) $((WIN_Y + $(control_y paletteCell12))) click 1
xdotool mousemove --sync $((WIN_X + $(cell_x 5))) $((WIN_Y + $(cell_y 6))) click 1
sleep 0.3
check_intact before
title_click "$MAXIMISE_X" "the maximise button"
check_intact after-maximise
title_click "$MAXIMISE_X" "the maximise button, a second time"
check_intact after-second-maximise
xdotool mousemove --sync $((WIN_X + 300)) $((WIN_Y + TITLE_Y)) click --repeat 2 --delay 80 1
sleep 1.5
alive "a double click on the title"
no_protocol_error
check_intact after-double-click
title_click "$MINIMISE_X" "the minimise button"
kill "$TESMO_PID"
status=0
wait "$TESMO_PID" || status=$?
[ "$status" = 0 ] || fail "a close asked for after all that ended with status $status"

# --- Link mode: maximise, then close ------------------------------------------
export XDG_DATA_HOME="$E2E_TMP/home/.local/share"
"$COMPANION" >"$E2E_TMP/companion.log" 2>&1 &
E2E_PIDS+=("$!")
for _ in $(seq 1 100); do grep -q "^listening" "$E2E_TMP/companion.log" && break; sleep 0.1; done
grep -q "^listening" "$E2E_TMP/companion.log" || fail "the stand-in companion did not start"
start_tesmo_wayland rapo
wait_for_frame
wayland_screenshot "$E2E_TMP/link-start.png"
xdotool mousemove --sync $((WIN_X + $(cell_x 5))) $((WIN_Y + $(cell_y 6))) click 1
sleep 0.3
title_click "$MAXIMISE_X" "the maximise button in link mode"
xdotool mousemove --sync $((WIN_X + CLOSE_X)) $((WIN_Y + TITLE_Y)) click 1
for _ in $(seq 1 100); do kill -0 "$TESMO_PID" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$TESMO_PID" || status=$?
[ "$status" = 0 ] || fail "link mode ended with status $status"
no_protocol_error
data_dir="$XDG_DATA_HOME/$(basename "$(dirname "$TESMO_BIN")")"
for f in tolv.sys vossik.sys; do
  [ "$(stat -c %s "$data_dir/$f" 2>/dev/null)" = 4286 ] || fail "$f was not handed over"
done
for _ in $(seq 1 50); do grep -q "^copydata" "$E2E_TMP/companion.log" && break; sleep 0.1; done
grep -q "^copydata .*data=31 32 33 5f 31 00" "$E2E_TMP/companion.log" ||
  fail "the companion was not told 123_1: $(cat "$E2E_TMP/companion.log")"
echo "ok"
