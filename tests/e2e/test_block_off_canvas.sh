#!/usr/bin/env bash
# A lifted block dragged with the real pointer stays where the canvas last put
# it: dragged over the canvas, then past its left edge, it stays on column 0
# and drops there whole; dragged to cell (20, 10), then off the window
# altogether and released there, it stays visible at (20, 10) and a press on
# the canvas writes it there.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

tool() { click_at $((8 + 40 * ($1 / 2) + 16)) $(($1 % 2 == 0 ? 72 + 16 : 112 + 16)); }
# Moves the pointer in steps to client ($1, $2) with the button held.
drag_to() {
  local x0 y0 i
  eval "$(xdotool getmouselocation --shell | sed -n '1,2p')"
  x0=$((X - WIN_X)) y0=$((Y - WIN_Y))
  for i in 1 2 3 4; do pointer_to "$((x0 + ($1 - x0) * i / 4))" "$((y0 + ($2 - y0) * i / 4))"; done
}

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"

# Red from the palette; the pen paints cells (3, 5) and (4, 5).
click_at $((312 + 24 * 4 + 12)) 124
click_at "$(cell_x 3)" "$(cell_y 5)"
click_at "$(cell_x 4)" "$(cell_y 5)"
# Selected and lifted with a press inside the frame at canvas (40, 65), then
# dragged to canvas x = 5 (column 0), then 25 pixels left of the canvas.
tool 1
drag "$(cell_x 3)" "$(cell_y 5)" "$(cell_x 4)" "$(cell_y 5)"
pointer_to $((CANVAS_X + 40)) $((CANVAS_Y + 65))
xdotool mousedown 1
sleep 0.1
drag_to $((CANVAS_X + 5)) $((CANVAS_Y + 65))
drag_to $((CANVAS_X - 25)) $((CANVAS_Y + 65))
xdotool mouseup 1
sleep 0.2
shot="$E2E_TMP/left-of-canvas.png"
screenshot "$shot"
# The block's squares on columns 0 and 1 of row 5, its border left of them.
expect_pixel "$shot" $((CANVAS_X + 5)) $((CANVAS_Y + 65)) ff0000
expect_pixel "$shot" $((CANVAS_X + 17)) $((CANVAS_Y + 65)) ff0000
# A press on the bare window background drops it there.
click_at 20 400
shot="$E2E_TMP/dropped-left.png"
screenshot "$shot"
expect_pixel "$shot" 632 $((208 + 5)) ff0000
expect_pixel "$shot" 633 $((208 + 5)) ff0000
expect_pixel "$shot" 635 $((208 + 5)) ffffff  # the hole, in the secondary colour
expect_pixel "$shot" 636 $((208 + 5)) ffffff

# Cells (0, 5) and (1, 5) selected and lifted again (grabbed at canvas
# (5, 65)), dragged to cell (20, 10), then off the window and released there.
drag "$(cell_x 0)" "$(cell_y 5)" "$(cell_x 1)" "$(cell_y 5)"
pointer_to $((CANVAS_X + 5)) $((CANVAS_Y + 65))
xdotool mousedown 1
sleep 0.1
drag_to $(cell_x 20) $(cell_y 10)
drag_to "$(cell_x 20)" "$(cell_y 10)"
xdotool mousemove --sync 1 1  # the screen's corner, outside the window
sleep 0.1
xdotool mousemove --sync 0 0
xdotool mouseup 1
sleep 0.2
[ "$WIN_X" -gt 1 ] && [ "$WIN_Y" -gt 1 ] || fail "the window covers the screen's corner"
shot="$E2E_TMP/off-window.png"
screenshot "$shot"
expect_pixel "$shot" "$(cell_x 20)" "$(cell_y 10)" ff0000
expect_pixel "$shot" "$(cell_x 21)" "$(cell_y 10)" ff0000
# A press on the canvas away from the block writes it where it shows.
click_at "$(cell_x 5)" "$(cell_y 25)"
pointer_to 20 400
shot="$E2E_TMP/dropped-there.png"
screenshot "$shot"
expect_pixel "$shot" $((632 + 20)) $((208 + 10)) ff0000
expect_pixel "$shot" $((632 + 21)) $((208 + 10)) ff0000
expect_pixel "$shot" $((632 + 19)) $((208 + 10)) ffffff
expect_pixel "$shot" $((632 + 22)) $((208 + 10)) ffffff
expect_pixel "$shot" 632 $((208 + 5)) ffffff
echo "ok"
