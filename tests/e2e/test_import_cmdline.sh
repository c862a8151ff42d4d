#!/usr/bin/env bash
# A picture named on the command line is imported at start-up: the question
# "画像読込" comes up before the main window is first shown, the user answers it
# with the real keyboard, and the actual-size view then holds the centred
# square of the picture scaled to 32 × 32 — halftone (exact area average) on
# Yes, plain (one source pixel at the centre of each cell) on No. Runs: a PNG
# answered Yes; a BMP in a folder with a space, its path split over separate
# arguments, answered No by its mnemonic; a PNG whose path holds a space and
# arrives in double quotes, answered No by Tab and space.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

# The pictures and the expected 32 × 32 results. Each picture's square is made
# of 3 × 3 blocks of one colour (the scale is 1.5, so every result pixel lies
# inside one block whatever the rounding) in one half, and of pixels encoding
# their own coordinates in the other half (plain stretching shows exactly which
# pixel it took: the one under the centre of the cell, never a tie at scale
# 1.5); outside the square a colour that must not show.
make_pictures() {
  mkdir -p "$E2E_TMP/my pics"
  "$PY" - "$E2E_TMP" <<'PYEOF'
import sys
from fractions import Fraction
from PIL import Image
d = sys.argv[1]

def square_colour(sx, sy, transposed):
    a, b = (sy, sx) if transposed else (sx, sy)  # a runs across the blocks' half
    if b < 24:
        return (a // 3 * 16 + 8, b // 3 * 30 + 10, 200 - a // 3 * 8)
    return (sx * 5, sy * 5, 33 if transposed else 77)

def make(w, h, x0, y0, margin, transposed):
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            sx, sy = x - x0, y - y0
            inside = 0 <= sx < 48 and 0 <= sy < 48
            px[x, y] = square_colour(sx, sy, transposed) if inside else margin
    return img

def plain(img, x0, y0):
    px = img.load()
    # The centre of cell i of the square is at 1.5 i + 0.75: never a whole number.
    return [[px[x0 + (3 * i + 1) // 2, y0 + (3 * k + 1) // 2] for i in range(32)]
            for k in range(32)]

def halftone(img, x0, y0):
    px = img.load()
    out = []
    for k in range(32):
        row = []
        for i in range(32):
            acc = [Fraction(0)] * 3
            lo_x, hi_x = Fraction(3 * i, 2), Fraction(3 * i + 3, 2)
            lo_y, hi_y = Fraction(3 * k, 2), Fraction(3 * k + 3, 2)
            for sy in range(int(lo_y), int(hi_y) + 1):
                wy = min(hi_y, sy + 1) - max(lo_y, sy)
                if wy <= 0:
                    continue
                for sx in range(int(lo_x), int(hi_x) + 1):
                    wx = min(hi_x, sx + 1) - max(lo_x, sx)
                    if wx <= 0:
                        continue
                    p = px[x0 + sx, y0 + sy]
                    for c in range(3):
                        acc[c] += wx * wy * p[c]
            row.append(tuple(float(a / Fraction(9, 4)) for a in acc))
        out.append(row)
    return out

def write(name, table):
    with open(f"{d}/{name}", "w") as f:
        for row in table:
            f.write(" ".join(",".join(f"{v:.3f}" for v in p) for p in row) + "\n")

png = make(64, 48, 8, 0, (255, 0, 255), False)
png.save(f"{d}/wide.png")
png.save(f"{d}/my pics/pic one.png")
bmp = make(48, 64, 0, 8, (0, 255, 255), True)
bmp.save(f"{d}/my pics/pic two.bmp")
write("wide-halftone.txt", halftone(png, 8, 0))
write("wide-plain.txt", plain(png, 8, 0))
write("tall-plain.txt", plain(bmp, 0, 8))
PYEOF
}

# Waits for the question box of the running program; checks that the main
# window is not mapped while it shows; sets QUESTION.
wait_question() {
  local w name
  wait_for_title "画像読込" --onlyvisible --pid "$TESMO_PID"
  QUESTION="$FOUND"
  [ -n "$QUESTION" ] || fail "no question box 画像読込"
  for w in $(xdotool search --pid "$TESMO_PID" 2>/dev/null || true); do
    name="$(xdotool getwindowname "$w" 2>/dev/null || true)"
    case "$name" in
      *" - Tesmo[purlo softZelvo]")
        LC_ALL=C xwininfo -id "$w" | grep -q 'Map State: IsViewable' &&
          fail "main window '$name' shown before the question was answered"
        ;;
    esac
  done
  return 0
}

# Answers the question with the keyboard, the ways a user would: "enter" (the
# default button, はい), "n" (the mnemonic of いいえ(N)), "tab" (Tab from はい to
# いいえ, then space).
answer() {
  xdotool windowfocus --sync "$QUESTION" 2>/dev/null || true
  sleep 0.2
  case "$1" in
    enter) xdotool key Return ;;
    n) xdotool key n ;;
    tab)
      xdotool key Tab
      sleep 0.2
      xdotool key space
      ;;
  esac
}

# Compares the actual-size view of screenshot $1 with the table in file $2,
# allowing $3 per channel (rounding of exact averages).
check_view() {
  "$PY" - "$1" "$((WIN_X + 632))" "$((WIN_Y + 208))" "$2" "$3" <<'PYEOF' || fail "view in $(basename "$1") differs from $(basename "$2")"
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").load()
ox, oy, tol = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[5])
want = [[tuple(float(v) for v in p.split(",")) for p in line.split()]
        for line in open(sys.argv[4])]
bad = []
for r in range(32):
    for c in range(32):
        got = px[ox + c, oy + r]
        if any(abs(g - w) > tol for g, w in zip(got, want[r][c])):
            bad.append(f"({c},{r}) {got} want {want[r][c]}")
if bad:
    print(f"{len(bad)} wrong pixels: " + "; ".join(bad[:8]), file=sys.stderr)
    sys.exit(1)
PYEOF
}

# One start: arguments, the answer, the expected caption, the expected table
# and its tolerance.
run_import() {
  local answer_with="$1" caption="$2" table="$3" tol="$4" tag="$5"
  shift 5
  start_tesmo "$@"
  wait_question
  screenshot "$E2E_TMP/question-$tag.png"
  answer "$answer_with"
  find_window "$caption"
  pointer_to 20 400
  local shot="$E2E_TMP/imported-$tag.png"
  screenshot "$shot"
  check_view "$shot" "$E2E_TMP/$table" "$tol"
  kill "$TESMO_PID"
  wait "$TESMO_PID" 2>/dev/null || true
}

make_pictures
start_xvfb
run_import enter "wide.png - Tesmo[purlo softZelvo]" wide-halftone.txt 1 png "$E2E_TMP/wide.png"
run_import n "pic two.bmp - Tesmo[purlo softZelvo]" tall-plain.txt 0 bmp \
  "$E2E_TMP/my" "pics/pic" "two.bmp"
run_import tab "pic one.png - Tesmo[purlo softZelvo]" wide-plain.txt 0 quoted \
  "\"$E2E_TMP/my pics/pic one.png\""
echo "ok"
