#!/usr/bin/env bash
# The clipboard of tesmo.exe under wine: Qt's Windows clipboard, which wine
# joins to the X server's, so that what Windows programs put there other
# programs read, and the other way round.
#
# - Cells selected with the real pointer and copied with Ctrl+C reach the X
#   clipboard as a picture of exactly those cells.
# - A PNG another program offers is pasted with Ctrl+V as a floating block at
#   cell (1, 1), and Escape writes it into the icon.
# - One too large to paste brings up the error message, titled with the
#   caption, which Return closes.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
need_tools xclip

caption="無題 - Tesmo[purlo softZelvo]"

# Waits until the X clipboard offers target $1.
wait_clipboard_target() {
  local deadline=$((SECONDS + WINE_WAIT_S))
  until xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx "$1"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the clipboard offers no $1"
    sleep 0.2
  done
}

# Offers the PNG file $1 on the X clipboard, as another program would.
offer_png() {
  xclip -selection clipboard -t image/png -i -quiet "$1" >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  local deadline=$((SECONDS + WINE_WAIT_S))
  until [ "$(xclip -selection clipboard -t image/png -o 2>/dev/null | md5sum)" = "$(md5sum <"$1")" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the clipboard does not take $1"
    sleep 0.2
  done
}

keys() {
  xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || true
  sleep 0.2
  xdotool key "$@"
}

start_xvfb
start_wine_tesmo
find_wine_window "$caption"
wait_takes_input

# A red dot at (2, 2), then the cells (1, 1) to (4, 3) selected and copied.
click_control paletteCell12
wait_pixel 260 100 ff0000
click_at "$(cell_x 2)" "$(cell_y 2)"
pointer_to 5 300
wait_pixel $((632 + 2)) $((208 + 2)) ff0000
click_control selectionToolButton
wait_pixel 8 112 008080
drag "$(cell_x 1)" "$(cell_y 1)" "$(cell_x 4)" "$(cell_y 3)"
pointer_to 5 300
keys ctrl+c
wait_clipboard_target image/png
xclip -selection clipboard -t image/png -o >"$E2E_TMP/copied.png"
"$PY" - "$E2E_TMP/copied.png" <<'PYEOF' || fail "the copied picture is not the selected cells"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
assert img.size == (4, 3), img.size
for y in range(3):
    for x in range(4):
        want = (255, 0, 0) if (x, y) == (1, 1) else (255, 255, 255)
        assert img.getpixel((x, y)) == want, ((x, y), img.getpixel((x, y)))
PYEOF

# Another program's PNG: blue, green and magenta in a 3 x 2 picture.
"$PY" - "$E2E_TMP/offered.png" <<'PYEOF'
import sys
from PIL import Image
img = Image.new("RGB", (3, 2), (0, 255, 0))
img.putpixel((0, 0), (0, 0, 255))
img.putpixel((2, 1), (255, 0, 255))
img.save(sys.argv[1])
PYEOF
offer_png "$E2E_TMP/offered.png"
keys Escape
keys ctrl+v
wait_pixel "$(cell_x 1)" "$(cell_y 1)" 0000ff
expect_pixel "$E2E_TMP/last.png" "$(cell_x 2)" "$(cell_y 1)" 00ff00
expect_pixel "$E2E_TMP/last.png" "$(cell_x 3)" "$(cell_y 2)" ff00ff
# Floating: the icon itself is unchanged until the block is dropped.
expect_pixel "$E2E_TMP/last.png" $((632 + 1)) $((208 + 1)) ffffff
keys Escape
wait_pixel $((632 + 1)) $((208 + 1)) 0000ff
expect_pixel "$E2E_TMP/last.png" $((632 + 2)) $((208 + 1)) 00ff00
expect_pixel "$E2E_TMP/last.png" $((632 + 3)) $((208 + 2)) ff00ff
expect_pixel "$E2E_TMP/last.png" $((632 + 4)) $((208 + 2)) ffffff

# Too wide to paste (1,025 pixels): the error message, titled with the caption.
"$PY" -c 'import sys; from PIL import Image; Image.new("RGB", (1025, 1), (9, 9, 9)).save(sys.argv[1])' \
  "$E2E_TMP/wide.png"
offer_png "$E2E_TMP/wide.png"
keys ctrl+v
wait_dialog_window
[ "$(xdotool getwindowname "$DIALOG")" = "$caption" ] ||
  fail "the paste error is titled '$(xdotool getwindowname "$DIALOG")'"
xdotool key Return
wait_no_dialog_window
echo "ok"
