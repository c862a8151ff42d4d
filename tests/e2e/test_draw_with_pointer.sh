#!/usr/bin/env bash
# A user picks tools with the real pointer and draws on the canvas; the
# actual-size view read back from a screenshot shows the result. The hover
# highlight tints the button under the pointer and goes over the banner.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"

# Red from the palette (cell 12), then the filled-rectangle tool.
click_at $((312 + 24 * 4 + 12)) 124
click_at $((88 + 16)) $((112 + 16))
drag "$(cell_x 2)" "$(cell_y 3)" "$(cell_x 6)" "$(cell_y 5)"
# Black from the palette (cell 0), the pen, a stroke along row 10
# from column 8 to 12.
click_at $((312 + 12)) 100
click_at $((8 + 16)) $((72 + 16))
drag "$(cell_x 8)" "$(cell_y 10)" "$(cell_x 12)" "$(cell_y 10)"
# The ellipse tool from (20, 20) to (26, 26).
click_at $((128 + 16)) $((72 + 16))
drag "$(cell_x 20)" "$(cell_y 20)" "$(cell_x 26)" "$(cell_y 26)"
pointer_to 5 300
shot="$E2E_TMP/drawn.png"
screenshot "$shot"

# Actual size at (632, 208): the rectangle's outline red, its inside white (secondary).
expect_pixel "$shot" $((632 + 2)) $((208 + 3)) ff0000
expect_pixel "$shot" $((632 + 6)) $((208 + 5)) ff0000
expect_pixel "$shot" $((632 + 4)) $((208 + 4)) ffffff
expect_pixel "$shot" $((632 + 1)) $((208 + 3)) ffffff
for c in 8 9 10 11 12; do expect_pixel "$shot" $((632 + c)) $((208 + 10)) 000000; done
expect_pixel "$shot" $((632 + 13)) $((208 + 10)) ffffff
# The ellipse touches the middle of its box's sides and leaves its corners.
expect_pixel "$shot" $((632 + 23)) $((208 + 20)) 000000
expect_pixel "$shot" $((632 + 20)) $((208 + 23)) 000000
expect_pixel "$shot" $((632 + 20)) $((208 + 20)) ffffff
expect_pixel "$shot" $((632 + 23)) $((208 + 23)) ffffff
# The canvas shows the same cells.
expect_pixel "$shot" "$(cell_x 2)" "$(cell_y 3)" ff0000
expect_pixel "$shot" "$(cell_x 10)" "$(cell_y 10)" 000000
# The marker moved onto the ellipse button.
expect_pixel "$shot" 128 72 008080
[ "$(pixel "$shot" 8 72)" != 008080 ] || fail "marker still on the pen button"

# Highlight: over the copy button (240, 16) the button is tinted; over the banner it goes.
before="$E2E_TMP/plain.png"
screenshot "$before"
pointer_to 260 40
pointer_to 262 40
lit="$E2E_TMP/lit.png"
screenshot "$lit"
"$PY" - "$before" "$lit" "$WIN_X" "$WIN_Y" <<'PYEOF' || fail "highlight not as expected"
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB"); b = Image.open(sys.argv[2]).convert("RGB")
ox, oy = int(sys.argv[3]), int(sys.argv[4])
bad = 0
for y in range(8, 72):
    for x in range(232, 296):
        pa = a.getpixel((ox + x, oy + y)); pb = b.getpixel((ox + x, oy + y))
        inside = 240 <= x < 288 and 16 <= y < 64
        want = (pa[0] & 0xFF, pa[1] & 0xFF, pa[2] & 0x80) if inside else pa
        if pb != want:
            bad += 1
if bad:
    print(f"{bad} pixels differ from the tinted button", file=sys.stderr)
    sys.exit(1)
PYEOF
pointer_to 600 30
gone="$E2E_TMP/gone.png"
screenshot "$gone"
for p in "250 20" "280 60"; do
  set -- $p
  [ "$(pixel "$gone" "$1" "$2")" = "$(pixel "$before" "$1" "$2")" ] || fail "highlight left at $p"
done
echo "ok"
