#!/usr/bin/env bash
# A user without a mouse, in the real window under X: keys alone, sent with
# xdotool, walk the controls with Tab, choose the line tool with Space, move
# through the palette with the arrows and pick red, draw a line on the canvas
# (Space held, arrows, Space let go), and save through the toolbar's save
# button and the file dialog. The pointer never moves. What the user sees is
# checked on screenshots: the focus ring where the focus is, and none before
# the first Tab; the saved icon holds the red line.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

CAPTION="無題 - Tesmo[purlo softZelvo]"
start_xvfb 1024x768
start_tesmo
find_window "$CAPTION"
xdotool mousemove 1000 740  # out of the way, once, before the keys
xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || true
sleep 0.3
key() { xdotool key --delay 60 "$@"; sleep 0.2; }
tabs() { local i; for i in $(seq 1 "$1"); do key Tab; done; }

# No focus ring before the keyboard moves the focus.
shot="$E2E_TMP/start.png"
screenshot "$shot"
new_x=$(($(control_x newButton) - 24))
new_y=$(($(control_y newButton) - 24))
before_ring="$(pixel "$shot" $((new_x + 2)) $((new_y + 2)))"

# Tab: the toolbar first, the focus ring on the new button.
tabs 1
shot="$E2E_TMP/first-tab.png"
screenshot "$shot"
after_ring="$(pixel "$shot" $((new_x + 2)) $((new_y + 2)))"
[ "$after_ring" != "$before_ring" ] || fail "no focus ring on the new button after Tab"

# Twelve toolbar buttons, then the pen, then the line tool: Space chooses it.
tabs 13
key space
shot="$E2E_TMP/line-tool.png"
screenshot "$shot"
expect_pixel "$shot" 49 73 008080  # the tool marker frames the line tool

# On through the tools to the palette's first cell; the arrows to red (cell
# 12: fifth of the second row); Space makes it the left colour.
tabs 7
key Right Right Right Right Down
key space
shot="$E2E_TMP/red.png"
screenshot "$shot"
expect_pixel "$shot" $((248 + 20)) $((88 + 12)) ff0000

# On to the canvas (the rest of the palette, the two colour choosers): the
# keyboard's cell starts at (0, 0); to (3, 4), then a line to (9, 4).
tabs 6
key Right Right Right Down Down Down Down
xdotool keydown space
sleep 0.2
key Right Right Right Right Right Right
xdotool keyup space
sleep 0.3
shot="$E2E_TMP/line.png"
screenshot "$shot"
for c in 3 6 9; do expect_pixel "$shot" "$(cell_x "$c")" "$(cell_y 4)" ff0000; done
expect_pixel "$shot" "$(cell_x 10)" "$(cell_y 4)" ffffff
expect_pixel "$shot" $((632 + 9)) $((208 + 4)) ff0000  # the actual-size view

# Tab wraps to the toolbar: new, open, save; Return opens the save dialog,
# whose name field has the focus: a new name, and Return saves.
tabs 3
key Return
saved="$E2E_TMP/keyboard.ico"
# The dialog: the one visible window besides the editor's. (No window
# manager runs here; the dialog takes the keyboard focus itself.)
dialog=""
for _ in $(seq 1 100); do
  for cand in $(xdotool search --onlyvisible --name '.' 2>/dev/null || true); do
    [ "$cand" != "$WIN" ] && dialog="$cand"
  done
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "no save dialog after Return on the save button"
sleep 0.8
key ctrl+a
xdotool type --delay 20 "$saved"
key Return
for _ in $(seq 1 100); do [ -s "$saved" ] && break; sleep 0.1; done
[ "$(stat -c %s "$saved" 2>/dev/null)" = 4286 ] || fail "no 4,286-byte icon saved at $saved"
# Row 4 is stored 27th from the bottom; cells 3..9 red and opaque (BGRA).
for c in 3 9; do
  offset=$((62 + 4 * ((31 - 4) * 32 + c)))
  got="$(od -An -tx1 -j "$offset" -N 4 "$saved" | tr -d ' \n')"
  [ "$got" = "0000ffff" ] || fail "cell ($c, 4) of the saved icon holds $got, not red"
done
wait_for_title "keyboard.ico - Tesmo[purlo softZelvo]" --name 'Tesmo\[purlo softZelvo\]$'
[ -n "$FOUND" ] || fail "the caption does not name the saved file"
echo "ok"
