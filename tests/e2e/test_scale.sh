#!/usr/bin/env bash
# The window at scale factors 1, 1.5 and 2 (QT_SCALE_FACTOR) on X11. An icon
# whose every pixel has its own colour is opened; then
#  - at 2 the canvas (with its frame and grid) and the actual-size view are the
#    scale-1 pictures exactly doubled: every pixel a 2×2 block of the same
#    colour, nothing smoothed;
#  - at 1.5 every cell shows exactly its scale-1 colour and no colour appears
#    on the canvas or in the view that is not in the scale-1 picture (no blur);
#  - the window is the fixed client size times the factor.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"


start_xvfb 2048x1536

# 32×32 picture, every pixel its own colour (none of them a grid, frame or
# white colour).
picture="$E2E_TMP/cells.png"
"$PY" - "$picture" <<'PYEOF'
import sys
from PIL import Image
img = Image.new("RGB", (32, 32))
for y in range(32):
    for x in range(32):
        img.putpixel((x, y), (4 + 8 * x, 4 + 8 * y, 0x80 + ((x + y) % 2) * 0x20))
img.save(sys.argv[1])
PYEOF

# Opens the picture at scale factor $1 and writes the client area to $2.
shot_at_scale() {
  local factor="$1" out="$2"
  export QT_SCALE_FACTOR="$factor"
  # The pointer stays off the window throughout, so no hover marks differ
  # between the runs.
  xdotool mousemove --sync 0 0
  start_tesmo "$picture"
  answer_dialog "画像読込" n   # plain scaling: 32×32 stays as it is
  find_window "cells.png - Tesmo[purlo softZelvo]"
  local full="$E2E_TMP/full-$factor.png"
  screenshot "$full"
  "$PY" - "$full" "$WIN_X" "$WIN_Y" "$WIN_W" "$WIN_H" "$out" <<'PYEOF'
import sys
from PIL import Image
full, x, y, w, h, out = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
Image.open(full).convert("RGB").crop((x, y, x + w, y + h)).save(out)
PYEOF
  echo "$WIN_W $WIN_H"
  kill "$TESMO_PID"; wait "$TESMO_PID" 2>/dev/null || true
  unset QT_SCALE_FACTOR
}

size1="$(shot_at_scale 1 "$E2E_TMP/s1.png" | tail -1)"
[ "$size1" = "798 573" ] || fail "client area at 1: $size1"
size2="$(shot_at_scale 2 "$E2E_TMP/s2.png" | tail -1)"
[ "$size2" = "1596 1146" ] || fail "client area at 2: $size2"
size15="$(shot_at_scale 1.5 "$E2E_TMP/s15.png" | tail -1)"
read -r w15 h15 <<<"$size15"
[ $((w15 - 1197)) -ge -1 ] && [ $((w15 - 1197)) -le 1 ] && [ $((h15 - 860)) -ge -1 ] &&
  [ $((h15 - 860)) -le 1 ] || fail "client area at 1.5: $size15"

"$PY" - "$E2E_TMP/s1.png" "$E2E_TMP/s2.png" "$E2E_TMP/s15.png" <<'PYEOF' || fail "scaled pictures"
import sys
from PIL import Image

s1, s2, s15 = (Image.open(p).convert("RGB") for p in sys.argv[1:4])
failures = []

# Logical rectangles: the canvas with its one-pixel frame, and the actual-size view.
CANVAS = (206, 170, 386, 386)
VIEW = (632, 208, 32, 32)

def crop(img, rect, f):
    x, y, w, h = rect
    return img.crop((round(x * f), round(y * f), round((x + w) * f), round((y + h) * f)))

ref_canvas = crop(s1, CANVAS, 1)
ref_view = crop(s1, VIEW, 1)

# The scale-1 picture must hold the icon's colours, or nothing below means much.
cells = {ref_canvas.getpixel((1 + 12 * c + 5, 1 + 12 * r + 5)) for c in range(32) for r in range(32)}
if len(cells) != 1024:
    failures.append(f"scale 1: {len(cells)} distinct cell colours, want 1024")
if ref_canvas.getpixel((1 + 12 * 5 + 11, 1 + 12 * 5 + 5)) != (0xE0, 0xE0, 0xE0):
    failures.append("scale 1: no grid line at x = 71")

# Factor 2: exactly the nearest-neighbour doubling.
for name, rect, ref in (("canvas", CANVAS, ref_canvas), ("view", VIEW, ref_view)):
    got = crop(s2, rect, 2)
    want = ref.resize((ref.width * 2, ref.height * 2), Image.NEAREST)
    if got.size != want.size:
        failures.append(f"scale 2 {name}: size {got.size}, want {want.size}")
        continue
    gp, wp = got.load(), want.load()
    bad = [(x, y) for y in range(want.height) for x in range(want.width) if gp[x, y] != wp[x, y]]
    if bad:
        x, y = bad[0]
        failures.append(f"scale 2 {name}: {len(bad)} pixels differ from the doubled scale-1 "
                        f"picture, first at ({x}, {y}): {gp[x, y]} instead of {wp[x, y]}")

# Factor 1.5: every cell its colour, and no colour the scale-1 picture lacks.
got = crop(s15, CANVAS, 1.5)
for r in range(32):
    for c in range(32):
        want = ref_canvas.getpixel((1 + 12 * c + 5, 1 + 12 * r + 5))
        have = got.getpixel((int((1 + 12 * c + 5) * 1.5), int((1 + 12 * r + 5) * 1.5)))
        if have != want:
            failures.append(f"scale 1.5: cell ({c}, {r}) shows {have}, want {want}")
            break
for name, rect, ref in (("canvas", CANVAS, ref_canvas), ("view", VIEW, ref_view)):
    allowed = {colour for _, colour in ref.getcolors(1 << 20)}
    seen = {colour for _, colour in crop(s15, rect, 1.5).getcolors(1 << 20)}
    extra = seen - allowed
    if extra:
        failures.append(f"scale 1.5 {name}: {len(extra)} blended colours, e.g. {sorted(extra)[:3]}")

if failures:
    print("\n".join(failures[:20]))
    sys.exit(1)
PYEOF
echo "ok"
