#!/usr/bin/env bash
# Another program (xclip) puts a picture on the X clipboard; V in the window
# pastes it as a floating block at cell (1, 1), and a press elsewhere drops it.
# The actual-size view read back from a screenshot shows exactly the picture's
# pixels on the cells the block covered. Covered too: a 40 × 40 picture (only
# what lands inside the icon is written), a 1024-pixel-wide one (the largest
# side taken), undo after a paste, a picture past that size (the paste
# error message, answered with the keyboard, and nothing changed), an SVG
# (not a type paste takes: nothing happens, and the window answers at once),
# and 128 MB of data offered as a PNG (the paste error, without the data
# being fetched: the program's peak memory rises by less than half its size).
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

rest_pointer() { pointer_to 20 400; }

# Offers file $2 as type $1 on the clipboard from an xclip process that
# keeps running (and serving) until another owner takes the clipboard.
# A placeholder owner comes first, so that the previous owner, which may offer
# the same type, is never taken for the new one while it reads a large file.
offer() {
  owned_by text/x-tesmo-placeholder <(printf x)
  owned_by "$1" "$2"
}
owned_by() {
  local type="$1" file="$2"
  xclip -quiet -selection clipboard -t "$type" -i "$file" >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  for _ in $(seq 1 300); do
    xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qxF "$type" && return 0
    sleep 0.1
  done
  fail "xclip did not take the clipboard for $type"
}
offer_png() { offer image/png "$1"; }

# The program's peak resident memory so far, in KiB.
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$TESMO_PID/status"; }

key() {
  xdotool windowfocus --sync "$WIN" 2>/dev/null || true
  xdotool key "$@"
  sleep 0.3
}

# The first mapped window of the program other than the main one (a message
# box), waited for up to 20 s; its id in OTHER.
wait_other_window() {
  local w
  OTHER=""
  for _ in $(seq 1 200); do
    for w in $(xdotool search --onlyvisible --pid "$TESMO_PID" 2>/dev/null || true); do
      [ "$w" != "$WIN" ] && { OTHER="$w"; return 0; }
    done
    sleep 0.1
  done
  fail "no second window appeared"
}
wait_no_other_window() {
  local w left
  for _ in $(seq 1 200); do
    left=""
    for w in $(xdotool search --onlyvisible --pid "$TESMO_PID" 2>/dev/null || true); do
      [ "$w" != "$WIN" ] && left="$w"
    done
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  fail "window $left did not go away"
}

# Compares the actual-size view in screenshot $1 with the 32 × 32 picture that
# the Python expression in $2 gives for (c, r) as an (r, g, b) tuple.
check_view() {
  "$PY" - "$1" "$((WIN_X + 632))" "$((WIN_Y + 208))" "$2" <<'PYEOF' || fail "view in $(basename "$1") not as expected"
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").load()
ox, oy = int(sys.argv[2]), int(sys.argv[3])
want = eval("lambda c, r: " + sys.argv[4])
bad = [f"({c},{r}) {px[ox + c, oy + r]} want {want(c, r)}"
       for r in range(32) for c in range(32) if px[ox + c, oy + r] != want(c, r)]
if bad:
    print(f"{len(bad)} wrong pixels: " + "; ".join(bad[:8]), file=sys.stderr)
    sys.exit(1)
PYEOF
}

# The pictures, made here. small: 3 × 2 of distinct colours; big: 40 × 40,
# each pixel encoding its own coordinates; wide: 1024 × 1; huge: 1025 × 1.
"$PY" - "$E2E_TMP" <<'PYEOF'
import sys
from PIL import Image
d = sys.argv[1]
small = Image.new("RGB", (3, 2))
small.putdata([(255, 0, 0), (0, 128, 0), (0, 0, 255), (10, 20, 30), (200, 100, 50), (0, 0, 0)])
small.save(f"{d}/small.png")
big = Image.new("RGB", (40, 40))
big.putdata([(6 * x, 6 * y, 90) for y in range(40) for x in range(40)])
big.save(f"{d}/big.png")
wide = Image.new("RGB", (1024, 1))
wide.putdata([(x % 256, x // 4, 7) for x in range(1024)])
wide.save(f"{d}/wide.png")
Image.new("RGB", (1025, 1), (255, 0, 255)).save(f"{d}/huge.png")
PYEOF
small='{(1, 1): (255, 0, 0), (2, 1): (0, 128, 0), (3, 1): (0, 0, 255), (1, 2): (10, 20, 30), (2, 2): (200, 100, 50), (3, 2): (0, 0, 0)}'

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"

# V without Ctrl: the block floats at cell (1, 1), the icon not yet changed.
offer_png "$E2E_TMP/small.png"
key v
rest_pointer
shot="$E2E_TMP/floating.png"
screenshot "$shot"
check_view "$shot" "(255, 255, 255)"
for cell in "1 1 ff0000" "2 1 008000" "3 1 0000ff" "1 2 0a141e" "2 2 c86432" "3 2 000000" \
  "4 1 ffffff" "0 0 ffffff"; do
  set -- $cell
  expect_pixel "$shot" "$(cell_x "$1")" "$(cell_y "$2")" "$3"
done
# A press elsewhere on the canvas (the pen is current) drops it and draws nothing.
click_at "$(cell_x 20)" "$(cell_y 20)"
rest_pointer
shot="$E2E_TMP/small-dropped.png"
screenshot "$shot"
check_view "$shot" "$small.get((c, r), (255, 255, 255))"

# Ctrl+V of a 40 × 40 picture, settled by a press on the window background:
# icon cells (1..31, 1..31) take picture pixels (0..30, 0..30); row 0 and
# column 0 stay as they were.
offer_png "$E2E_TMP/big.png"
key ctrl+v
click_at 24 404
shot="$E2E_TMP/big-dropped.png"
screenshot "$shot"
check_view "$shot" "(6 * (c - 1), 6 * (r - 1), 90) if c and r else (255, 255, 255)"

# Undo: the icon from before that paste.
click_at $((144 + 24)) $((16 + 24))
rest_pointer
shot="$E2E_TMP/undone.png"
screenshot "$shot"
check_view "$shot" "$small.get((c, r), (255, 255, 255))"

# 1024 pixels wide is still pasted; dropped at once, row 1 takes pixels 0..30.
offer_png "$E2E_TMP/wide.png"
key v
click_at 24 404
shot="$E2E_TMP/wide-dropped.png"
screenshot "$shot"
check_view "$shot" "((c - 1) % 256, (c - 1) // 4, 7) if r == 1 and c else $small.get((c, r), (255, 255, 255))"

# 1025 pixels: the paste error, titled with the caption; Enter closes it and
# nothing is pasted.
offer_png "$E2E_TMP/huge.png"
key v
wait_other_window
name="$(xdotool getwindowname "$OTHER")"
[ "$name" = "無題 - Tesmo[purlo softZelvo]" ] || fail "paste error titled '$name'"
shot="$E2E_TMP/paste-error.png"
screenshot "$shot"
xdotool windowfocus --sync "$OTHER" 2>/dev/null || true
xdotool key Return
wait_no_other_window
click_at 24 404
rest_pointer
shot="$E2E_TMP/after-error.png"
screenshot "$shot"
check_view "$shot" "((c - 1) % 256, (c - 1) // 4, 7) if r == 1 and c else $small.get((c, r), (255, 255, 255))"
# No block floats on the canvas: cell (1, 1) shows the icon's own pixel.
expect_pixel "$shot" "$(cell_x 1)" "$(cell_y 1)" 000007

# An SVG (a drawing Qt's SVG reader takes long over) is not a type paste
# takes: no block, no message. A PNG pasted right after it is shown at once.
"$PY" - "$E2E_TMP/slow.svg" <<'PYEOF'
import sys
parts = ["<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000'>",
         "<filter id='b'><feGaussianBlur stdDeviation='40'/></filter>"]
parts += [f"<circle cx='{i % 1000}' cy='{i * 7 % 1000}' r='400' fill='#{0x100000 + i * 97:06x}'"
          " filter='url(#b)'/>" for i in range(6000)]
open(sys.argv[1], "w").write("".join(parts) + "</svg>")
PYEOF
offer image/svg+xml "$E2E_TMP/slow.svg"
key v
rest_pointer
shot="$E2E_TMP/after-svg.png"
screenshot "$shot"
expect_pixel "$shot" "$(cell_x 1)" "$(cell_y 1)" 000007
for w in $(xdotool search --onlyvisible --pid "$TESMO_PID" 2>/dev/null || true); do
  [ "$w" = "$WIN" ] || fail "a window came up for the SVG"
done
offer_png "$E2E_TMP/small.png"
key v
rest_pointer
shot="$E2E_TMP/after-svg-png.png"
screenshot "$shot"
expect_pixel "$shot" "$(cell_x 1)" "$(cell_y 1)" ff0000
key Delete  # the pasted block goes, unwritten

# 128 MB offered as a PNG: a real 1 × 1 PNG followed by filler, so that data
# fetched and decoded would paste a block. It is refused with the paste
# error once 16 MiB of it have come, the rest never fetched.
"$PY" - "$E2E_TMP/blob.png" <<'PYEOF'
import io, sys
from PIL import Image
head = io.BytesIO()
Image.new("RGB", (1, 1), (0, 255, 0)).save(head, "PNG")
with open(sys.argv[1], "wb") as f:
    f.write(head.getvalue())
    f.write(b"\x5a" * (128 * 1024 * 1024 - len(head.getvalue())))
PYEOF
offer_png "$E2E_TMP/blob.png"
before_kb="$(peak_kb)"
key v
wait_other_window
name="$(xdotool getwindowname "$OTHER")"
[ "$name" = "無題 - Tesmo[purlo softZelvo]" ] || fail "paste error for the blob titled '$name'"
after_kb="$(peak_kb)"
# Fetched whole, the data alone would raise the peak by 128 MB. Reading stops
# at 16 MiB (about twice that resident under the sanitizers, whose quarantine
# keeps the freed pieces).
[ $((after_kb - before_kb)) -lt 65536 ] ||
  fail "peak memory rose by $(((after_kb - before_kb) / 1024)) MB for a refused paste"
xdotool windowfocus --sync "$OTHER" 2>/dev/null || true
xdotool key Return
wait_no_other_window
click_at 24 404
rest_pointer
shot="$E2E_TMP/after-blob.png"
screenshot "$shot"
expect_pixel "$shot" "$(cell_x 1)" "$(cell_y 1)" 000007
kill -0 "$TESMO_PID" 2>/dev/null || fail "tesmo exited"
echo "ok"
