#!/usr/bin/env bash
# A user draws a small pattern with the pen, selects it with the selection
# tool, drags the lifted block two cells to the right with the real pointer and
# drops it; the actual-size view and the canvas read back from screenshots show
# the block moved and the hole in the secondary colour. One undo gives back the
# picture from before the lift. Ctrl+C on a selection puts exactly the selected
# cells on the X clipboard, opaque, as another program (xclip) reads them.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

palette() { click_at $((312 + 24 * ($1 % 8) + 12)) $((88 + 24 * ($1 / 8) + 12)); }
tool() { click_at $((8 + 40 * ($1 / 2) + 16)) $(($1 % 2 == 0 ? 72 + 16 : 112 + 16)); }
# The bare window background, left of the canvas and below the tool band.
rest_pointer() { pointer_to 20 400; }

# Checks the actual-size view and the canvas of screenshot $1 against a
# picture given as lines "c r rrggbb" on stdin (every other cell white). $2 $3:
# the cell the pointer bands mark (the last cell the pointer was over), or
# "view" alone to check only the actual-size view (the canvas shows a block).
check_picture() {
  "$PY" - "$1" "$WIN_X" "$WIN_Y" "$2" "${3:-0}" <<PYEOF || fail "picture in $(basename "$1") not as expected"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
px = img.load()
ox, oy, what = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
want = [[(255, 255, 255)] * 32 for _ in range(32)]
for line in """$(cat)""".split("\n"):
    if line.strip():
        c, r, hexc = line.split()
        want[int(r)][int(c)] = tuple(bytes.fromhex(hexc))
bad = []
for r in range(32):
    for c in range(32):
        got = px[ox + 632 + c, oy + 208 + r]
        if got != want[r][c]:
            bad.append(f"view ({c},{r}) {got} want {want[r][c]}")
if what != "view":
    # Every canvas pixel: the bands' outlines on the grid lines either side of
    # the marked column and row, the light grid on 12k+11, else the cell.
    bc, br = int(what), int(sys.argv[5])
    for y in range(384):
        for x in range(384):
            if x in (12 * bc - 1, 12 * bc + 11) or y in (12 * br - 1, 12 * br + 11):
                exp = (0xFF, 0x80, 0x80)
            elif x % 12 == 11 or y % 12 == 11:
                exp = (0xE0, 0xE0, 0xE0)
            else:
                exp = want[y // 12][x // 12]
            got = px[ox + $CANVAS_X + x, oy + $CANVAS_Y + y]
            if got != exp:
                bad.append(f"canvas ({x},{y}) {got} want {exp}")
if bad:
    print(f"{len(bad)} wrong pixels, first: " + "; ".join(bad[:8]), file=sys.stderr)
    sys.exit(1)
PYEOF
}

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"

# The pattern, with the pen (the tool at start): a red bar over a blue, a lime
# and a black cell, plus two black cells beside it.
palette 12
drag "$(cell_x 3)" "$(cell_y 10)" "$(cell_x 5)" "$(cell_y 10)"
palette 9
click_at "$(cell_x 3)" "$(cell_y 11)"
palette 10
click_at "$(cell_x 4)" "$(cell_y 11)"
palette 0
click_at "$(cell_x 5)" "$(cell_y 11)"
click_at "$(cell_x 6)" "$(cell_y 10)"
click_at "$(cell_x 8)" "$(cell_y 11)"
original="3 10 ff0000
4 10 ff0000
5 10 ff0000
3 11 0000ff
4 11 00ff00
5 11 000000
6 10 000000
8 11 000000"
rest_pointer
shot="$E2E_TMP/drawn.png"
screenshot "$shot"
check_picture "$shot" 8 11 <<<"$original"

# The selection tool, a selection of columns 3..5, rows 10..11 by a real drag.
tool 1
drag "$(cell_x 3)" "$(cell_y 10)" "$(cell_x 5)" "$(cell_y 11)"
# Press inside the frame on cell (4, 10) (the pointer passes over the canvas
# on its way there: the frame, not the pointer, says which cells are lifted),
# move 24 pixels right in steps, release.
pointer_to "$(cell_x 6)" "$(cell_y 13)"
drag "$(cell_x 4)" "$(cell_y 10)" $(($(cell_x 4) + 24)) "$(cell_y 10)"
rest_pointer
shot="$E2E_TMP/floating.png"
screenshot "$shot"
# While it floats the icon holds the hole; the block is not written yet.
check_picture "$shot" view <<'EOF'
6 10 000000
8 11 000000
EOF
# The canvas shows the block two cells right, over the cells it will be written to.
for cell in "5 10 ff0000" "7 10 ff0000" "5 11 0000ff" "6 11 00ff00" "7 11 000000" "3 10 ffffff" \
  "4 11 ffffff"; do
  set -- $cell
  expect_pixel "$shot" "$(cell_x "$1")" "$(cell_y "$2")" "$3"
done

# A press elsewhere on the canvas drops the block where it floats.
click_at "$(cell_x 20)" "$(cell_y 25)"
rest_pointer
shot="$E2E_TMP/dropped.png"
screenshot "$shot"
check_picture "$shot" 20 25 <<'EOF'
5 10 ff0000
6 10 ff0000
7 10 ff0000
5 11 0000ff
6 11 00ff00
7 11 000000
8 11 000000
EOF

# The undo button gives back the picture from before the lift.
click_at $((144 + 24)) $((16 + 24))
rest_pointer
shot="$E2E_TMP/undone.png"
screenshot "$shot"
check_picture "$shot" 20 25 <<<"$original"

# Ctrl+C on a selection of columns 3..6, rows 10..11 (the selection tool is
# still current): the X clipboard offers a 4 × 2 picture of exactly those cells.
drag "$(cell_x 3)" "$(cell_y 10)" "$(cell_x 6)" "$(cell_y 11)"
rest_pointer
xdotool windowfocus --sync "$WIN" 2>/dev/null || true
xdotool key ctrl+c
targets=""
for _ in $(seq 1 50); do
  targets="$(xclip -selection clipboard -t TARGETS -o 2>/dev/null || true)"
  grep -qx 'image/png' <<<"$targets" && break
  sleep 0.1
done
grep -qx 'image/png' <<<"$targets" || fail "no image/png on the clipboard; targets: $targets"
formats=(image/png)
grep -qx 'image/bmp' <<<"$targets" && formats+=(image/bmp)
for f in "${formats[@]}"; do
  out="$E2E_TMP/clip.${f#image/}"
  xclip -selection clipboard -t "$f" -o >"$out" || fail "xclip could not read $f"
  "$PY" - "$out" <<'PYEOF' || fail "clipboard $f not the selected cells"
import sys
from PIL import Image
img = Image.open(sys.argv[1])
img.load()
want = [[(255, 0, 0), (255, 0, 0), (255, 0, 0), (0, 0, 0)],
        [(0, 0, 255), (0, 255, 0), (0, 0, 0), (255, 255, 255)]]
if img.size != (4, 2):
    sys.exit(f"size {img.size}, want (4, 2)")
rgba = img.convert("RGBA")
for y in range(2):
    for x in range(4):
        p = rgba.getpixel((x, y))
        if p[:3] != want[y][x]:
            sys.exit(f"pixel ({x},{y}) is {p[:3]}, want {want[y][x]}")
        if p[3] != 255:
            sys.exit(f"pixel ({x},{y}) has alpha {p[3]}: not opaque")
PYEOF
done
# The copy left the picture and the selection's frame alone: the view is unchanged.
shot="$E2E_TMP/copied.png"
screenshot "$shot"
check_picture "$shot" view <<<"$original"

# Delete with the pointer resting on a cell inside the frame erases the framed
# cells, all of them, in the secondary colour.
pointer_to "$(cell_x 4)" "$(cell_y 10)"
xdotool key Delete
sleep 0.3
rest_pointer
shot="$E2E_TMP/deleted.png"
screenshot "$shot"
check_picture "$shot" 4 10 <<'EOF'
8 11 000000
EOF
kill -0 "$TESMO_PID" 2>/dev/null || fail "tesmo exited"
echo "ok"
