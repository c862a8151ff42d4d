#!/usr/bin/env bash
# Windows' own icon loader agrees: a small program cross-built with MinGW-w64
# loads each test icon with LoadImageW and paints it with DrawIconEx onto a
# known colour, under Debian's wine64. Every pixel must be the drawn colour
# where the picture is opaque and the known colour where it is transparent,
# for the saved form and for the link-mode form alike.
#
# Usage: check_wine_icon_loader.sh READER_ICONS WORK_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
reader_icons="$1"
work="$2"
mkdir -p "$work"

CXX=x86_64-w64-mingw32-g++-posix
command -v "$CXX" >/dev/null || { echo "FAIL: $CXX missing (scripts/setup.sh installs it)"; exit 1; }
WINE=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then WINE="$candidate"; break; fi
done
[ -n "$WINE" ] || { echo "FAIL: wine64 missing (scripts/setup.sh installs it)"; exit 1; }
WINESERVER="$(dirname "$WINE")/wineserver"
[ -x "$WINESERVER" ] || WINESERVER="$(command -v wineserver || true)"

# Static, so that wine needs none of MinGW's own libraries.
exe="$work/paint_icon_win.exe"
if [ ! -f "$exe" ] || [ "$here/paint_icon_win.cpp" -nt "$exe" ]; then
  "$CXX" -std=c++20 -O1 -Wall -Wextra -Werror -municode -static -o "$exe" \
    "$here/paint_icon_win.cpp" -lgdi32 -luser32
fi

"$reader_icons" write "$work"

# A prefix of its own inside the build folder; the first start sets it up
# (a few seconds). No display is needed: the painting goes to a memory surface.
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wineserver() { [ -z "$WINESERVER" ] || "$WINESERVER" -k >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT

winpath() { printf 'Z:%s' "${1//\//\\}"; }
fill=123456  # the known colour under the icon, not in the picture
status=0
for form in saved link; do
  out="$work/$form-painted.ppm"
  rm -f "$out"
  "$WINE" "$exe" "$(winpath "$work/$form.ico")" "$(winpath "$out")" "$fill" </dev/null
  /usr/bin/python3 - "$out" "$work/expected.txt" "$fill" "$form" <<'PYEOF' || status=1
import sys
ppm, expected, fill, form = sys.argv[1], sys.argv[2], int(sys.argv[3], 16), sys.argv[4]
data = open(ppm, "rb").read()
header = b"P6\n32 32\n255\n"
assert data.startswith(header), data[:20]
pixels = data[len(header):]
assert len(pixels) == 32 * 32 * 3, len(pixels)
background = ((fill >> 16) & 0xFF, (fill >> 8) & 0xFF, fill & 0xFF)
wrong = []
for line in open(expected):
    x, y, r, g, b, t = map(int, line.split())
    want = background if t else (r, g, b)
    i = 3 * (32 * y + x)
    got = tuple(pixels[i:i + 3])
    if got != want:
        wrong.append(f"({x}, {y}): {got}, want {want}")
print(f"{form}: {'ok' if not wrong else f'{len(wrong)} pixels wrong'}")
for w in wrong[:8]:
    print("  " + w)
sys.exit(1 if wrong else 0)
PYEOF
done
exit "$status"
