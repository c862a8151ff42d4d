#!/usr/bin/env bash
# A user hovers over and clicks every toolbar button with the real pointer.
# Over each toolbar and tool button the highlight tints exactly that button
# (bitwise AND with #FFFF80) and nothing around it; over the banner, the tool
# band and the bare window it goes. Each click does what the button says: New
# asks (answered No with the keyboard) and clears, Open and Save show a file
# dialog (closed with Escape, nothing written), undo, cut, copy and paste with
# nothing selected and an empty clipboard, the turn and both mirrors move a
# single pixel where they should, home page and help hand the right address to
# the desktop's opener (a stand-in xdg-open that records its arguments). At the
# end the window still answers and the toolbar area is exactly as at start.
# Last, the program copied into a folder whose name holds spaces, quotes and
# ";" still opens its own help page and runs nothing else.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

rest_pointer() { pointer_to 20 400; }

# The stand-in opener, first on the program's PATH: one line per call, the
# number of arguments and then each argument.
record_opener

# Mapped dialog windows of the program (tool tips are not dialogs).
dialogs() { dialog_windows --pid "$TESMO_PID"; }
wait_dialog() {
  DIALOG=""
  for _ in $(seq 1 200); do
    DIALOG="$(dialogs | head -1)"
    [ -n "$DIALOG" ] && return 0
    kill -0 "$TESMO_PID" 2>/dev/null || fail "tesmo exited"
    sleep 0.1
  done
  fail "no dialog appeared"
}
wait_no_dialog() {
  for _ in $(seq 1 200); do
    [ -z "$(dialogs)" ] && return 0
    sleep 0.1
  done
  fail "a dialog stayed open"
}
press_in_dialog() {
  xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
  sleep 0.2
  xdotool key "$1"
}

# Checks that screenshot $2 shows the window as screenshot $1 does, except the
# rectangle left top width height ($3..$6), which is tinted (each pixel ANDed
# with #FFFF80); compared within 8 pixels around it, above row 72 for toolbar
# buttons (a tool tip may come up lower down).
check_tint() {
  "$PY" - "$1" "$2" "$WIN_X" "$WIN_Y" "$3" "$4" "$5" "$6" <<'PYEOF' || fail "highlight over ($3, $4) not as expected"
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB").load()
b = Image.open(sys.argv[2]).convert("RGB").load()
ox, oy, l, t, w, h = map(int, sys.argv[3:9])
bottom = min(t + h + 8, 72 if t < 64 else 153)
bad = []
for y in range(max(t - 8, 0), bottom):
    for x in range(max(l - 8, 0), min(l + w + 8, 798)):
        pa, pb = a[ox + x, oy + y], b[ox + x, oy + y]
        inside = l <= x < l + w and t <= y < t + h
        want = (pa[0], pa[1], pa[2] & 0x80) if inside else pa
        if pb != want:
            bad.append(f"({x},{y}) {pb} want {want}")
tinted = sum(1 for y in range(t, t + h) for x in range(l, l + w)
             if a[ox + x, oy + y][2] & 0x7F)
if tinted == 0:
    bad.append("nothing under the button that the tint would change")
if bad:
    print(f"{len(bad)} wrong pixels: " + "; ".join(bad[:8]), file=sys.stderr)
    sys.exit(1)
PYEOF
}

# Checks that screenshots $1 and $2 agree on the rectangle $3..$6.
check_same() {
  "$PY" - "$1" "$2" "$WIN_X" "$WIN_Y" "$3" "$4" "$5" "$6" <<'PYEOF'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB").load()
b = Image.open(sys.argv[2]).convert("RGB").load()
ox, oy, l, t, w, h = map(int, sys.argv[3:9])
bad = [(x, y) for y in range(t, t + h) for x in range(l, l + w)
       if a[ox + x, oy + y] != b[ox + x, oy + y]]
if bad:
    print(f"{len(bad)} pixels differ, first {bad[:6]}", file=sys.stderr)
    sys.exit(1)
PYEOF
}

# Checks the actual-size view of screenshot $1: one black pixel at cell ($2, $3),
# or none with "-", the rest white.
check_view() {
  "$PY" - "$1" "$((WIN_X + 632))" "$((WIN_Y + 208))" "$2" "${3:-0}" <<'PYEOF' || fail "view in $(basename "$1") not as expected (black pixel at $2 ${3:-})"
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").load()
ox, oy = int(sys.argv[2]), int(sys.argv[3])
dot = None if sys.argv[4] == "-" else (int(sys.argv[4]), int(sys.argv[5]))
bad = []
for r in range(32):
    for c in range(32):
        want = (0, 0, 0) if (c, r) == dot else (255, 255, 255)
        if px[ox + c, oy + r] != want:
            bad.append(f"({c},{r}) {px[ox + c, oy + r]} want {want}")
if bad:
    print(f"{len(bad)} wrong pixels: " + "; ".join(bad[:8]), file=sys.stderr)
    sys.exit(1)
PYEOF
}

# Hovers toolbar button at left $1, checks the tint, clicks it and checks the
# click hid the highlight (the button as at start). Screenshots are named $2.
hover_and_click() {
  local left="$1" name="$2"
  pointer_to $((left + 30)) 40
  pointer_to $((left + 44)) 60
  screenshot "$E2E_TMP/hover-$name.png"
  check_tint "$FRESH" "$E2E_TMP/hover-$name.png" "$left" 16 48 48
  xdotool click 1
  sleep 0.2
}
# After a click that opened nothing: the button shows untinted.
check_untinted() {
  screenshot "$E2E_TMP/clicked-$2.png"
  check_same "$FRESH" "$E2E_TMP/clicked-$2.png" "$1" 16 48 48 ||
    fail "highlight or stray pixels left on the button at $1 after its click"
}
# Clipboard of the X server: nobody should own it.
check_no_clipboard() {
  if xclip -selection clipboard -t TARGETS -o >/dev/null 2>&1; then
    fail "$1 put something on the clipboard"
  fi
}
pen_dot() {
  click_at "$(cell_x 2)" "$(cell_y 5)"
  rest_pointer
}

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
rest_pointer
FRESH="$E2E_TMP/fresh.png"
screenshot "$FRESH"

# The highlight goes over the banner, the tool band and the bare window.
for place in "600 8" "700 140" "24 404"; do
  pointer_to 250 30
  pointer_to 262 40
  screenshot "$E2E_TMP/lit.png"
  check_tint "$FRESH" "$E2E_TMP/lit.png" 240 16 48 48
  set -- $place
  pointer_to "$1" "$2"
  screenshot "$E2E_TMP/unlit.png"
  check_same "$FRESH" "$E2E_TMP/unlit.png" 0 0 798 153 || fail "highlight stays with the pointer at $place"
done
# Every tool button; the marker on the pen's button is tinted with it.
for k in 0 1 2 3 4 5 6 7; do
  left=$((8 + 40 * (k / 2)))
  top=$((k % 2 == 0 ? 72 : 112))
  pointer_to $((left + 20)) $((top + 20))
  pointer_to $((left + 28)) $((top + 28))
  screenshot "$E2E_TMP/tool-$k.png"
  check_tint "$FRESH" "$E2E_TMP/tool-$k.png" "$left" "$top" 32 32
done
rest_pointer

# New: the question, titled with the caption, answered No by its mnemonic;
# the picture is cleared.
pen_dot
screenshot "$E2E_TMP/dot.png"
check_view "$E2E_TMP/dot.png" 2 5
hover_and_click 0 new
wait_dialog
[ "$(xdotool getwindowname "$DIALOG")" = "無題 - Tesmo[purlo softZelvo]" ] || fail "New's question titled wrongly"
screenshot "$E2E_TMP/new-question.png"
press_in_dialog n
wait_no_dialog
rest_pointer
screenshot "$E2E_TMP/new-done.png"
check_view "$E2E_TMP/new-done.png" -

# Open and Save: a file dialog each, closed with Escape; nothing changes.
pen_dot
for b in "48 open" "96 save"; do
  set -- $b
  hover_and_click "$1" "$2"
  wait_dialog
  screenshot "$E2E_TMP/$2-dialog.png"
  press_in_dialog Escape
  wait_no_dialog
  rest_pointer
  screenshot "$E2E_TMP/$2-done.png"
  check_view "$E2E_TMP/$2-done.png" 2 5
done
[ -z "$(find "$HOME" -name '*.ico')" ] || fail "a cancelled save wrote a file"
[ "$(xdotool getwindowname "$WIN")" = "無題 - Tesmo[purlo softZelvo]" ] || fail "caption changed"

# Undo: the pen's dot goes.
hover_and_click 144 undo
check_untinted 144 undo
rest_pointer
screenshot "$E2E_TMP/undo-done.png"
check_view "$E2E_TMP/undo-done.png" -

# Cut, copy, paste with nothing selected and an empty clipboard: nothing.
pen_dot
for b in "192 cut" "240 copy" "288 paste"; do
  set -- $b
  hover_and_click "$1" "$2"
  check_untinted "$1" "$2"
  check_no_clipboard "$2"
  rest_pointer
  screenshot "$E2E_TMP/$2-done.png"
  check_view "$E2E_TMP/$2-done.png" 2 5
  # No block floats at cell (1, 1).
  expect_pixel "$E2E_TMP/$2-done.png" "$(cell_x 1)" "$(cell_y 1)" ffffff
done

# A quarter turn clockwise takes (2, 5) to (26, 2); the left-right mirror to
# (5, 2); the top-bottom mirror to (5, 29).
for b in "336 rotate 26 2" "384 fliplr 5 2" "432 fliptb 5 29"; do
  set -- $b
  hover_and_click "$1" "$2"
  check_untinted "$1" "$2"
  rest_pointer
  screenshot "$E2E_TMP/$2-done.png"
  check_view "$E2E_TMP/$2-done.png" "$3" "$4"
done

# Home page: an http(s) address, the one the build configured when known.
hover_and_click 696 home
check_untinted 696 home
line="$(opened_line 1)"
want_home="$(sed -n 's/^TESMO_HOMEPAGE_URL:[A-Z]*=//p' "${TESMO_BUILD_DIR:-/nonexistent}/CMakeCache.txt" 2>/dev/null || true)"
case "$line" in
  "1"$'\t'http://* | "1"$'\t'https://*) ;;
  *) fail "home page opened as '$line'" ;;
esac
[ -z "$want_home" ] || [ "$line" = "1"$'\t'"$want_home" ] || fail "home page '$line', want $want_home"

# Help: the file URL of drumo.htm beside the program.
hover_and_click 744 help
check_untinted 744 help
line="$(opened_line 2)"
"$PY" - "$line" "$(dirname "$(readlink -f "$TESMO_BIN")")/drumo.htm" <<'PYEOF' || fail "help opened as '$line'"
import os, sys
from urllib.parse import urlparse, unquote
count, url = sys.argv[1].split("\t", 1)
u = urlparse(url)
assert count == "1", count
assert u.scheme == "file" and u.netloc in ("", "localhost"), url
assert os.path.realpath(unquote(u.path)) == os.path.realpath(sys.argv[2]), unquote(u.path)
assert os.path.isfile(sys.argv[2]), "no help page beside the program"
PYEOF
[ "$(wc -l <"$OPENED")" -eq 2 ] || fail "the opener ran $(wc -l <"$OPENED") times"

# Still alive and answering: the pen draws; once the pointer rests on the bare
# window and the tool tips are gone, the toolbar and tool area is as at start.
pen_dot
screenshot "$E2E_TMP/alive.png"
expect_pixel "$E2E_TMP/alive.png" $((632 + 2)) $((208 + 5)) 000000
expect_pixel "$E2E_TMP/alive.png" $((632 + 5)) $((208 + 29)) 000000
same=""
for _ in $(seq 1 30); do
  screenshot "$E2E_TMP/end.png"
  if check_same "$FRESH" "$E2E_TMP/end.png" 0 0 798 153 2>/dev/null; then same=1; break; fi
  sleep 0.3
done
[ -n "$same" ] || { check_same "$FRESH" "$E2E_TMP/end.png" 0 0 798 153 || true; fail "toolbar area differs from a fresh start"; }
kill "$TESMO_PID"
wait "$TESMO_PID" 2>/dev/null || true

# The program in a folder with spaces, quotes and ";" in its name opens its own
# help page there, and nothing in the name runs.
odd="$E2E_TMP/Tesmo dir \"q\" 'a' ;touch PWNED; \$(touch PWNED2)"
mkdir -p "$odd"
cp "$TESMO_BIN" "$odd/tesmo"
cp "$(dirname "$(readlink -f "$TESMO_BIN")")/drumo.htm" "$odd/drumo.htm"
TESMO_BIN="$odd/tesmo"
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
pointer_to 760 40
xdotool click 1
line="$(opened_line 3)"
"$PY" - "$line" "$odd/drumo.htm" <<'PYEOF' || fail "help from the odd folder opened as '$line'"
import sys
from urllib.parse import urlparse, unquote
count, url = sys.argv[1].split("\t", 1)
u = urlparse(url)
assert count == "1", count
assert u.scheme == "file", url
assert unquote(u.path) == sys.argv[2], unquote(u.path)
PYEOF
sleep 0.5
[ -z "$(find "$E2E_TMP" -name 'PWNED*')" ] || fail "a command in the folder name ran"
echo "ok"
