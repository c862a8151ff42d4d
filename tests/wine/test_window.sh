#!/usr/bin/env bash
# tesmo.exe from the Windows folder under wine, on Xvfb: its window by its
# caption, at its size, laid out pixel for pixel as the Linux window is (the
# same screen, the same pointer place), apart from the texts, which the two
# systems draw with their own fonts; the Japanese captions drawn with real
# glyphs (a Japanese font of Debian's reaches the wine prefix); and closed
# from the keyboard (Alt+F4), ending without an error.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

start_xvfb
caption="無題 - Tesmo[purlo softZelvo]"

# The Linux window first, as the reference. The pointer waits in a corner of
# the screen, off both windows, as each comes up.
xdotool mousemove 1020 760
start_tesmo
find_window "$caption"
pointer_to 5 300
screenshot "$E2E_TMP/linux.png"
LINUX_X="$WIN_X" LINUX_Y="$WIN_Y"
kill "$TESMO_PID"
wait "$TESMO_PID" 2>/dev/null || true

xdotool mousemove 1020 760
start_wine_tesmo
find_wine_window "$caption"
[ "$WIN_W" = 798 ] && [ "$WIN_H" = 573 ] || fail "client area ${WIN_W}x${WIN_H}, want 798x573"
pointer_to 5 300
shot="$E2E_TMP/window.png"
screenshot "$shot"

# Where the Linux test finds them: banner, bands, canvas with its grid,
# shadow, actual-size view, tool marker, palette.
expect_fresh_window "$shot"

# The whole client area against the Linux window's: equal everywhere but in
# the boxes of the texts; each Japanese caption drawn in distinct glyphs.
"$PY" - "$E2E_TMP/linux.png" "$LINUX_X" "$LINUX_Y" "$shot" "$WIN_X" "$WIN_Y" <<'PYEOF' || fail "the window differs from the Linux window"
import sys
from PIL import Image
lin = Image.open(sys.argv[1]).convert("RGB")
lx, ly = int(sys.argv[2]), int(sys.argv[3])
win = Image.open(sys.argv[4]).convert("RGB")
wx, wy = int(sys.argv[5]), int(sys.argv[6])
W, H = 798, 573
a = lin.crop((lx, ly, lx + W, ly + H)).load()
b = win.crop((wx, wy, wx + W, wy + H)).load()
# (left, top, right, bottom, text): where a text stands, up to the next control.
texts = [
    (600, 0, 798, 16, None),          # "Ver. 24.00" on the banner
    (248, 72, 304, 88, "選択色"),
    (224, 96, 248, 112, "左："),
    (224, 120, 248, 136, "右："),
    (504, 72, 552, 88, "他の色"),
    (552, 72, 604, 88, "背景色"),
    (609, 168, 687, 184, "実サイズ"),
    (144, 168, 206, 184, None),       # the pointer's column and row
]
def in_text(x, y):
    return any(l <= x < r and t <= y < btm for l, t, r, btm, _ in texts)
outside = [(x, y) for y in range(H) for x in range(W) if a[x, y] != b[x, y] and not in_text(x, y)]
problems = []
if outside:
    problems.append(f"{len(outside)} pixels differ outside the texts, first {outside[:6]}")
def segments(ink, w):
    """The drawn parts of a text, left to right, split at empty columns, each
    cropped to its ink."""
    cols = [any(row[i] for row in ink) for i in range(w)]
    parts, i = [], 0
    while i < w:
        if not cols[i]:
            i += 1
            continue
        j = i
        while j < w and cols[j]:
            j += 1
        rows = [tuple(row[i:j]) for row in ink]
        lit = [k for k, row in enumerate(rows) if any(row)]
        parts.append(tuple(rows[lit[0]:lit[-1] + 1]))
        i = j
    return parts
def hollow_box(part):
    """A missing glyph's box: ink all round the edge, none inside."""
    h, w = len(part), len(part[0])
    if h < 5 or w < 4:
        return False
    edge = [part[0][x] for x in range(w)] + [part[-1][x] for x in range(w)] + \
           [part[y][0] for y in range(h)] + [part[y][-1] for y in range(h)]
    inside = [part[y][x] for y in range(2, h - 2) for x in range(2, w - 2)]
    return sum(edge) >= 0.9 * len(edge) and sum(inside) <= 0.1 * max(1, len(inside))
for l, t, r, btm, text in texts:
    if text is None:
        continue
    ink = [[sum(b[x, y]) < 300 for x in range(l, r)] for y in range(t, btm)]
    parts = segments(ink, r - l)
    big = [p for p in parts if len(p[0]) >= 4]
    if not big:
        problems.append(f"{text}: nothing drawn")
    elif any(hollow_box(p) for p in big):
        problems.append(f"{text}: drawn as empty boxes (no Japanese font?)")
    elif len(set(big)) != len(big):
        problems.append(f"{text}: the same shape repeats (missing glyphs?)")
for p in problems:
    print(p, file=sys.stderr)
sys.exit(1 if problems else 0)
PYEOF

# Alt+F4 closes the window as on Windows; the program ends without an error.
xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || true
sleep 0.3
xdotool key alt+F4
wait_for_exit
check_clean_exit

# The Japanese font came from Debian's fonts-ipafont into the prefix's list of
# fonts (under its Japanese name, "IPA Pゴシック", in a Japanese prefix).
"$WINESERVER" -w
grep -q '="Z:\\\\usr\\\\share\\\\fonts\\\\[^"]*\\\\ipafont-gothic\\\\ipagp\.ttf"$' \
  "$WINEPREFIX/system.reg" || fail "wine's prefix lists no IPA P Gothic from /usr/share/fonts"
echo "ok"
