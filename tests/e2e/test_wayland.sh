#!/usr/bin/env bash
# The editor on Wayland, through Qt's Wayland platform plugin:
#  1. under weston's headless back end: the window appears with its caption and
#     its client size, the canvas and its grid are painted where they belong,
#     and the protocol log shows no error;
#  2. under weston's X11 back end inside Xvfb (the headless one has no seat, so
#     no pointer): a click on the canvas draws, and the close button of the
#     window's title bar closes it, the program ending with status 0.
# Screenshots come from weston's own screenshooter (weston runs with --debug).
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

source "$here/wayland.sh"

# --- 1. Headless --------------------------------------------------------------
start_weston headless-backend.so tesmo-headless
start_tesmo_wayland
wait_for_frame
# The client area the editor commits is its fixed size; Qt draws the title bar
# around it on Wayland, so the buffer is larger by the decoration.
grep -q "damage_buffer([0-9]*, [0-9]*, 798, 573)" "$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log" ||
  fail "no 798x573 client area committed"
shot="$E2E_TMP/headless.png"
wayland_screenshot "$shot"
check_window_pixels "$shot"
no_protocol_error
kill "$TESMO_PID"; wait "$TESMO_PID" 2>/dev/null || true
kill "$WESTON_PID"; wait "$WESTON_PID" 2>/dev/null || true

# --- 2. With a pointer: weston's X11 back end inside Xvfb --------------------
start_xvfb 1024x768
start_weston x11-backend.so tesmo-x11 --output-count=1
start_tesmo_wayland
wait_for_frame
shot="$E2E_TMP/nested-before.png"
wayland_screenshot "$shot"
check_window_pixels "$shot"
# Weston's window fills the X screen's top-left corner, so its output and the
# X screen share coordinates. A pen click on cell (20, 20) paints it black.
xdotool mousemove --sync $((WIN_X + $(cell_x 20))) $((WIN_Y + $(cell_y 20))) click 1
sleep 0.5
xdotool mousemove --sync $((WIN_X + 100)) $((WIN_Y + 300))
sleep 0.3
shot="$E2E_TMP/nested-drawn.png"
wayland_screenshot "$shot"
expect_pixel "$shot" $(cell_x 20) $(cell_y 20) 000000
expect_pixel "$shot" 632 $((208 + 20)) ffffff  # the view's row 20, column 0 is still white
expect_pixel "$shot" $((632 + 20)) $((208 + 20)) 000000
# The close button sits at the right end of the title bar Qt draws above the
# client area.
xdotool mousemove --sync $((WIN_X + 798 - 15)) $((WIN_Y - 16)) click 1
for i in $(seq 1 50); do
  kill -0 "$TESMO_PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$TESMO_PID" 2>/dev/null; then fail "the close button did not close the window"; fi
status=0
wait "$TESMO_PID" || status=$?
[ "$status" = 0 ] || { tail -30 "$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log" >&2; fail "exit status $status"; }
grep -qF "xdg_toplevel@" "$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log" &&
  grep -q "xdg_toplevel@[0-9]*\.destroy()" "$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log" ||
  fail "the toplevel was not destroyed"
no_protocol_error
echo "ok"
