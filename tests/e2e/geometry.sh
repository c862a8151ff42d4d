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
