#!/usr/bin/env bash
# Screenshots of the real window in its states, for comparing two builds
# pixel for pixel (a refactoring must not change a pixel): at start-up, with
# the hover highlight, after a pen stroke in a palette colour, during a
# rectangle's drag, with a lifted block dragged aside, during a line's drag,
# and in link mode. Runs the program under a private Xvfb.
#
# Usage: scripts/window-states.sh TESMO_BINARY OUT_FOLDER
# Then:  /usr/bin/python3 scripts/window-states.sh --compare A_FOLDER B_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" = "--compare" ]; then
  exec /usr/bin/python3 - "$2" "$3" <<'PYEOF'
import os, sys
from PIL import Image, ImageChops
a, b = sys.argv[1], sys.argv[2]
names = sorted(n for n in os.listdir(a) if n.endswith(".png"))
if not names or names != sorted(n for n in os.listdir(b) if n.endswith(".png")):
    sys.exit(f"the two folders hold different screenshots: {names}")
differ = 0
for n in names:
    x, y = Image.open(os.path.join(a, n)).convert("RGB"), Image.open(os.path.join(b, n)).convert("RGB")
    box = ImageChops.difference(x, y).getbbox() if x.size == y.size else (0, 0) + x.size
    print(f"{n}: {'identical' if box is None else f'differs in {box}'}")
    differ += box is not None
sys.exit(1 if differ else 0)
PYEOF
fi

export TESMO_BIN="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
out="$(mkdir -p "$2" && cd "$2" && pwd)"
source "$here/tests/e2e/lib.sh"
source "$here/tests/e2e/geometry.sh"

shot() {  # name: the window's client area
  sleep 0.4
  import -window root -crop "798x573+$WIN_X+$WIN_Y" "png:$out/$1.png"
}

start_xvfb 1024x768
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
pointer_to 900 500  # off the window
shot 1-start
pointer_to "$(control_x saveButton)" "$(control_y saveButton)"
shot 2-hover-highlight
click_at "$(control_x paletteCell12)" "$(control_y paletteCell12)"
drag "$(cell_x 3)" "$(cell_y 4)" "$(cell_x 9)" "$(cell_y 4)"
shot 3-pen-stroke
click_at "$(control_x rectangleToolButton)" "$(control_y rectangleToolButton)"
pointer_to "$(cell_x 5)" "$(cell_y 8)"
xdotool mousedown 1
pointer_to "$(cell_x 12)" "$(cell_y 14)"
shot 4-rectangle-dragged
xdotool mouseup 1
click_at "$(control_x selectionToolButton)" "$(control_y selectionToolButton)"
drag "$(cell_x 4)" "$(cell_y 7)" "$(cell_x 13)" "$(cell_y 15)"
drag "$(cell_x 8)" "$(cell_y 10)" "$(cell_x 20)" "$(cell_y 22)"
shot 5-block-dragged
click_at "$(control_x lineToolButton)" "$(control_y lineToolButton)"
pointer_to "$(cell_x 1)" "$(cell_y 30)"
xdotool mousedown 1
pointer_to "$(cell_x 28)" "$(cell_y 25)"
shot 6-line-dragged
xdotool mouseup 1
kill "$TESMO_PID"
wait "$TESMO_PID" 2>/dev/null || true

start_tesmo rapo
find_window "無題 - Tesmo[purlo softZelvo]"
pointer_to 900 500
shot 7-link-mode
echo "screenshots in $out"
