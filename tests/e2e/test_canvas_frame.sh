#!/usr/bin/env bash
# The canvas's one-pixel frame line is not drawing area. With the real
# pointer, for every tool: clicks on every frame line (left button; right
# button too on the right and bottom lines) and a drag from the right frame
# line into the canvas draw nothing and leave no preview or selection; a move
# onto any frame line with no button held leaves the readout as it was. The drawing area's own edge pixels, one pixel
# inside the frame, still draw.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

tool() { click_at $((8 + 40 * ($1 / 2) + 16)) $(($1 % 2 == 0 ? 72 + 16 : 112 + 16)); }
# The canvas widget lies at client (206, 170), 386 × 386: its frame lines are
# x = 206 and 591, y = 170 and 555; the drawing area is 207..590 × 171..554.
LINE_POINTS=("591 300" "400 555" "206 300" "400 170")
FRAME_POINTS=("${LINE_POINTS[@]}" "591 555" "206 170")
LAST_PIXEL="590 554"  # canvas pixel (383, 383), cell (31, 31)

# Compares the canvas, the actual-size view and the readout of two screenshots.
same_views() {
  "$PY" - "$1" "$2" "$WIN_X" "$WIN_Y" <<'PYEOF'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
ox, oy = int(sys.argv[3]), int(sys.argv[4])
regions = {"canvas": (206, 170, 592, 556), "actual size": (632, 208, 664, 240),
           "readout": (140, 166, 204, 184)}
bad = []
for name, (l, t, r, b_) in regions.items():
    box = (ox + l, oy + t, ox + r, oy + b_)
    if a.crop(box).tobytes() != b.crop(box).tobytes():
        bad.append(name)
if bad:
    print("changed: " + ", ".join(bad), file=sys.stderr)
    sys.exit(1)
PYEOF
}

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"

# Red from the palette. A line drawn and undone first: a press that anchored
# on the frame used to let the release draw it again.
click_at $((312 + 24 * 4 + 12)) 124
tool 2
drag $(cell_x 2) $(cell_y 3) $(cell_x 15) $(cell_y 3)
click_at 168 40  # undo

# Every view as it stands with the pointer on cell (31, 31); nothing below
# may change it.
pointer_to $LAST_PIXEL
before="$E2E_TMP/before.png"
screenshot "$before"

# A move from cell (31, 31) onto each frame line with no button held: the
# readout stays "31 31", the bands stay.
for p in "${FRAME_POINTS[@]}"; do
  set -- $p
  pointer_to $LAST_PIXEL
  pointer_to "$1" "$2"
  on_frame="$E2E_TMP/on-frame.png"
  screenshot "$on_frame"
  same_views "$before" "$on_frame" || fail "a move onto the frame at ($1, $2) changed the views"
done

for t in 0 1 2 3 4 5 6 7; do
  tool "$t"
  # A left click on each frame line, a right click on the right and bottom ones.
  for p in "${LINE_POINTS[@]}"; do
    set -- $p
    pointer_to "$1" "$2"
    xdotool click 1
    [ "$1" != 591 ] && [ "$2" != 555 ] || xdotool click 3
  done
  # A drag that starts on the right frame line, goes into the canvas and back
  # (the readout follows the pointer over the drawing area, nothing else).
  pointer_to 591 300
  xdotool mousedown 1
  pointer_to 300 350
  pointer_to 591 300
  xdotool mouseup 1
  sleep 0.1
  pointer_to $LAST_PIXEL
  after="$E2E_TMP/after-$t.png"
  screenshot "$after"
  same_views "$before" "$after" || fail "tool $t: presses on the frame line changed the picture or left an overlay"
done

# The pixels just inside the frame are drawing area: the pen paints cells
# (0, 0) and (31, 31) there.
tool 0
click_at "$CANVAS_X" "$CANVAS_Y"
click_at 590 554
pointer_to 20 400
shot="$E2E_TMP/edges.png"
screenshot "$shot"
expect_pixel "$shot" 632 208 ff0000
expect_pixel "$shot" 663 239 ff0000
expect_pixel "$shot" 633 208 ffffff
echo "ok"
