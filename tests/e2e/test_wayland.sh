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

for tool in weston weston-screenshooter; do
  command -v "$tool" >/dev/null || skip "$tool is missing (run scripts/setup.sh)"
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
  skip "Qt's Wayland plugin (qt6-wayland) is missing"

CAPTION="無題 - Tesmo[purlo softZelvo]"
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Starts weston with the back end $1 on the socket $2 (extra arguments follow);
# waits for its socket.
start_weston() {
  local backend="$1" socket="$2" i
  shift 2
  weston --backend="$backend" --use-pixman --debug --socket="$socket" --idle-time=0 \
    --width=1024 --height=768 "$@" >"$E2E_TMP/weston-$socket.log" 2>&1 &
  WESTON_PID=$!
  E2E_PIDS+=("$WESTON_PID")
  for i in $(seq 1 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && grep -q "launching.*desktop-shell" "$E2E_TMP/weston-$socket.log" &&
      break
    kill -0 "$WESTON_PID" 2>/dev/null || { cat "$E2E_TMP/weston-$socket.log" >&2; fail "weston exited"; }
    sleep 0.1
  done
  [ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston made no socket"
  export WAYLAND_DISPLAY="$socket"
}

# Starts the editor on the Wayland display, with the protocol traced.
start_tesmo_wayland() {
  export HOME="$E2E_TMP/home" XDG_DATA_HOME="$E2E_TMP/home/.local/share" LANG=ja_JP.UTF-8
  mkdir -p "$HOME/Desktop"
  env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$TESMO_BIN" "$@" \
    >"$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log" 2>&1 &
  TESMO_PID=$!
  E2E_PIDS+=("$TESMO_PID")
}

# Waits until the editor's toplevel has its caption and a first frame.
wait_for_frame() {
  local log="$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log" i
  for i in $(seq 1 150); do
    if grep -qF "xdg_toplevel@" "$log" && grep -qF ".set_title(\"$CAPTION\")" "$log" &&
      grep -q "wl_surface@[0-9]*\.attach(wl_buffer" "$log"; then
      sleep 1  # let it finish painting
      return 0
    fi
    kill -0 "$TESMO_PID" 2>/dev/null || { tail -30 "$log" >&2; fail "tesmo exited"; }
    sleep 0.1
  done
  tail -30 "$log" >&2
  fail "no window titled '$CAPTION' on $WAYLAND_DISPLAY"
}

# A screenshot of weston's output into $1; sets WIN_X, WIN_Y to the top-left of
# the client area, found by the corner of the dark banner that starts it.
wayland_screenshot() {
  local out="$1" dir="$E2E_TMP/shots" shot
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && weston-screenshooter) || fail "weston-screenshooter"
  shot="$(ls "$dir"/*.png 2>/dev/null | head -1)"
  [ -n "$shot" ] || fail "weston-screenshooter saved nothing"
  mv "$shot" "$out"
  if [ -n "${TESMO_E2E_KEEP:-}" ]; then
    mkdir -p "$TESMO_E2E_KEEP"
    cp "$out" "$TESMO_E2E_KEEP/$(basename "$0" .sh)-$(basename "$out")"
  fi
  eval "$("$PY" - "$out" <<'PYEOF'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
w, h = img.size
px = img.load()
# The banner is 0x404040 across the top of the client area, 64 pixels high.
for y in range(h - 64):
    for x in range(w - 700):
        if px[x, y] == (0x40, 0x40, 0x40) and px[x + 600, y + 5] == (0x40, 0x40, 0x40) \
                and px[x, y + 63] == (0x40, 0x40, 0x40) and px[x, y + 70] != (0x40, 0x40, 0x40):
            print(f"WIN_X={x} WIN_Y={y}")
            sys.exit(0)
print("WIN_X= WIN_Y=")
PYEOF
)"
  [ -n "$WIN_X" ] || fail "the window is not in the screenshot $out"
}

# The same pixel checks as on X11: the canvas, its grid, the actual-size view.
check_window_pixels() {
  local shot="$1" k
  expect_pixel "$shot" 600 5 404040        # banner
  expect_pixel "$shot" 700 100 80ff80      # band behind the tools
  expect_pixel "$shot" 206 170 000000      # canvas frame
  for k in 3 10 20 31; do
    expect_pixel "$shot" $((207 + 12 * k + 11)) $((171 + 100)) e0e0e0
    expect_pixel "$shot" $((207 + 100)) $((171 + 12 * k + 11)) e0e0e0
  done
  expect_pixel "$shot" $((207 + 12 * 20 + 5)) $((171 + 12 * 20 + 5)) ffffff
  expect_pixel "$shot" 632 208 ffffff      # actual-size view
  expect_pixel "$shot" 620 196 0063b1      # background colour around it
}

no_protocol_error() {
  local log="$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log"
  if grep -E "wl_display@1\.error\(|protocol error|The Wayland connection broke" "$log"; then
    fail "Wayland protocol error"
  fi
}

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
xdotool mousemove --sync $((WIN_X + 207 + 12 * 20 + 5)) $((WIN_Y + 171 + 12 * 20 + 5)) click 1
sleep 0.5
xdotool mousemove --sync $((WIN_X + 100)) $((WIN_Y + 300))
sleep 0.3
shot="$E2E_TMP/nested-drawn.png"
wayland_screenshot "$shot"
expect_pixel "$shot" $((207 + 12 * 20 + 5)) $((171 + 12 * 20 + 5)) 000000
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
