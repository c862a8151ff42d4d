# Where things stand in the window's client area, for the end-to-end tests
# that drive it with the pointer. Source it after lib.sh.
#
# The canvas control stands at (206, 170); its drawing area starts inside its
# one-pixel frame line, and shows cell (c, r) as the 11×11 square at drawing
# area pixels 12c..12c+10, 12r..12r+10.
CANVAS_X=207
CANVAS_Y=171
# The centre of cell column $1 / row $2 (in client pixels).
cell_x() { echo $((CANVAS_X + 12 * $1 + 5)); }
cell_y() { echo $((CANVAS_Y + 12 * $1 + 5)); }

# The centre of a toolbar button, tool button or palette cell, by its object
# name ("saveButton", "penToolButton", "paletteCell12"), read from the
# window's catalogue (resources/catalogue.json) as the window itself reads it.
GEOMETRY_CATALOGUE="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/resources/catalogue.json"
control_centre() {
  /usr/bin/python3 - "$GEOMETRY_CATALOGUE" "$1" <<'PYEOF'
import json, sys
catalogue, name = json.load(open(sys.argv[1], encoding="utf-8")), sys.argv[2]
bar, tools, palette = catalogue["toolbar"], catalogue["toolButtons"], catalogue["palette"]
for c in bar["commands"]:
    if c["control"] == name:
        print(c["left"] + bar["size"] // 2, bar["top"] + bar["size"] // 2)
        sys.exit(0)
for t in tools["tools"]:
    if t["control"] == name:
        print(t["left"] + tools["size"] // 2, t["top"] + tools["size"] // 2)
        sys.exit(0)
if name.startswith("paletteCell"):
    i = int(name[len("paletteCell"):])
    column, row = i % palette["columns"], i // palette["columns"]
    print(palette["left"] + palette["pitch"] * column + palette["size"] // 2,
          palette["top"] + palette["pitch"] * row + palette["size"] // 2)
    sys.exit(0)
sys.exit(f"no control named {name} in the catalogue")
PYEOF
}
control_x() { local c; c="$(control_centre "$1")" || exit 1; echo "${c% *}"; }
control_y() { local c; c="$(control_centre "$1")" || exit 1; echo "${c#* }"; }

# Clicks the middle of a toolbar button, tool button or palette cell named as
# the window names it ("saveButton", "penToolButton", "paletteCell12").
click_control() {
  click_at "$(control_x "$1")" "$(control_y "$1")"
}

# The window as it first shows, in the screenshot $1: banner, bands, canvas
# frame, white cells on the grid (12k+11), shadow, actual-size view in the
# background colour, the marker on the pen button, palette cell 12 (red).
expect_fresh_window() {
  local shot="$1" k
  expect_pixel "$shot" 600 5 404040        # banner
  expect_pixel "$shot" 700 100 80ff80      # band behind the tools
  expect_pixel "$shot" 100 300 c0ffc0      # window background
  expect_pixel "$shot" 206 170 000000      # canvas frame
  for k in 3 10 20 31; do
    expect_pixel "$shot" $((CANVAS_X + 12 * k + 11)) $((CANVAS_Y + 100)) e0e0e0
    expect_pixel "$shot" $((CANVAS_X + 100)) $((CANVAS_Y + 12 * k + 11)) e0e0e0
    expect_pixel "$shot" "$(cell_x "$k")" "$(cell_y "$k")" ffffff
  done
  expect_pixel "$shot" 596 560 008080      # shadow beside and below the canvas
  expect_pixel "$shot" 632 208 ffffff      # actual-size view
  expect_pixel "$shot" 620 196 0063b1      # background colour around it
  expect_pixel "$shot" 8 72 008080         # marker on the pen button
  expect_pixel "$shot" "$(control_x paletteCell12)" "$(control_y paletteCell12)" ff0000
}
