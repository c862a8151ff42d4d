#!/usr/bin/env bash
# The real editor under Xvfb: its window by its caption, at its size, the white
# canvas with its grid, the banner, the bands and the actual-size view where
# they belong.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
[ "$WIN_W" = 798 ] && [ "$WIN_H" = 573 ] || fail "client area ${WIN_W}x${WIN_H}"
# Centred on the 1024×768 screen.
[ "$WIN_X" = $(((1024 - 798) / 2)) ] || fail "window x $WIN_X"
pointer_to 5 300  # the pointer off the canvas and off the buttons
shot="$E2E_TMP/start.png"
screenshot "$shot"

expect_pixel "$shot" 600 5 404040        # banner
expect_pixel "$shot" 700 100 80ff80      # band behind the tools
expect_pixel "$shot" 100 300 c0ffc0      # window background
expect_pixel "$shot" 206 170 000000      # canvas frame
# The canvas (drawing area at 207, 171): white cells, the grid on 12k+11.
for k in 3 10 20 31; do
  expect_pixel "$shot" $((CANVAS_X + 12 * k + 11)) $((CANVAS_Y + 100)) e0e0e0
  expect_pixel "$shot" $((CANVAS_X + 100)) $((CANVAS_Y + 12 * k + 11)) e0e0e0
  expect_pixel "$shot" $(cell_x k) $(cell_y k) ffffff
done
expect_pixel "$shot" 596 560 008080      # shadow beside and below the canvas
expect_pixel "$shot" 632 208 ffffff      # actual-size view
expect_pixel "$shot" 620 196 0063b1      # background colour around it
expect_pixel "$shot" 8 72 008080         # marker on the pen button
expect_pixel "$shot" $((312 + 24 * 4 + 12)) 124 ff0000  # palette cell 12

if [ -n "${TESMO_SCREENSHOT_OUT:-}" ]; then
  convert-im6.q16 "$shot" -crop "798x573+${WIN_X}+${WIN_Y}" +repage "$TESMO_SCREENSHOT_OUT"
fi
echo "ok"
