# Shared helpers of the Wayland end-to-end tests: weston with a back end of
# choice, the editor on it with the protocol traced, screenshots from weston's
# own screenshooter, the window's pixels, and the protocol log checked for
# errors. Source it after lib.sh; it sets CAPTION and XDG_RUNTIME_DIR.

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
    expect_pixel "$shot" $((CANVAS_X + 12 * k + 11)) $((CANVAS_Y + 100)) e0e0e0
    expect_pixel "$shot" $((CANVAS_X + 100)) $((CANVAS_Y + 12 * k + 11)) e0e0e0
  done
  expect_pixel "$shot" $(cell_x 20) $(cell_y 20) ffffff
  expect_pixel "$shot" 632 208 ffffff      # actual-size view
  expect_pixel "$shot" 620 196 0063b1      # background colour around it
}

no_protocol_error() {
  local log="$E2E_TMP/tesmo-$WAYLAND_DISPLAY.log"
  if grep -E "wl_display@1\.error\(|protocol error|The Wayland connection broke" "$log"; then
    fail "Wayland protocol error"
  fi
}

