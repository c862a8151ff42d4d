#!/usr/bin/env bash
# Drawing and saving through tesmo.exe's window under wine, as a user does it
# with the real pointer and keyboard, against the Linux window doing the same:
#
# - a pen click shows in the canvas and in the actual-size view;
# - a drawing (pen, a filled rectangle, an ellipse, and pixels of the
#   background colour, picked through the colour dialog, so that the file has
#   transparent ones) saved through the system's save dialog under a Japanese
#   name is a 4,286-byte icon byte for byte the same as the Linux build's;
# - saving again under that name asks the overwrite question ("保　　存"),
#   answered from the keyboard: No leaves the file alone, Yes replaces it.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
need_tools xclip

rest_pointer() { pointer_to 5 300; }

# The dialogs of either system, for the one program that runs at a time.
wait_dialog_of() {
  if [ "$1" = wine ]; then wait_dialog_window; else wait_dialog_window --pid "$TESMO_PID"; fi
}
wait_no_dialog_of() {
  if [ "$1" = wine ]; then wait_no_dialog_window; else wait_no_dialog_window --pid "$TESMO_PID"; fi
}

# Once a dialog has closed, the next click waits until the window takes the
# pointer again (wait_takes_input; Linux too, for the same steps on both).
after_dialog() {
  wait_takes_input
}

# The same drawing on either system ($1: wine or linux); each step waits
# until the window shows it.
draw() {
  local system="$1"
  wait_takes_input
  # A pen click (black, the tool at start): the canvas and the view show it.
  click_at "$(cell_x 3)" "$(cell_y 4)"
  rest_pointer
  wait_pixel "$(cell_x 3)" "$(cell_y 4)" 000000
  wait_pixel $((632 + 3)) $((208 + 4)) 000000
  expect_pixel "$E2E_TMP/last.png" $((632 + 4)) $((208 + 4)) ffffff
  expect_pixel "$E2E_TMP/last.png" "$(cell_x 4)" "$(cell_y 4)" ffffff
  # Red (palette cell 12) and the filled rectangle from (2, 6) to (6, 8).
  click_control paletteCell12
  wait_pixel 260 100 ff0000
  click_control filledRectangleToolButton
  wait_pixel 88 112 008080
  drag "$(cell_x 2)" "$(cell_y 6)" "$(cell_x 6)" "$(cell_y 8)"
  rest_pointer
  wait_pixel $((632 + 6)) $((208 + 8)) ff0000
  # Black (cell 0) and the ellipse from (20, 20) to (26, 26).
  click_control paletteCell0
  wait_pixel 260 100 000000
  click_control ellipseToolButton
  wait_pixel 128 72 008080
  drag "$(cell_x 20)" "$(cell_y 20)" "$(cell_x 26)" "$(cell_y 26)"
  rest_pointer
  wait_pixel $((632 + 23)) $((208 + 20)) 000000
  # The background colour as the pen's: a left press on its swatch opens the
  # colour dialog at that colour, Return takes it.
  click_at $((552 + 24)) $((88 + 24))
  wait_dialog_of "$system"
  xdotool key Return
  wait_no_dialog_of "$system"
  after_dialog
  wait_pixel 260 100 0063b1
  click_control penToolButton
  wait_pixel 8 72 008080
  click_at "$(cell_x 10)" "$(cell_y 12)"
  click_at "$(cell_x 11)" "$(cell_y 12)"
  rest_pointer
  wait_pixel $((632 + 11)) $((208 + 12)) 0063b1
  expect_pixel "$E2E_TMP/last.png" $((632 + 10)) $((208 + 12)) 0063b1
  expect_pixel "$E2E_TMP/last.png" $((632 + 2)) $((208 + 7)) ff0000
  expect_pixel "$E2E_TMP/last.png" $((632 + 4)) $((208 + 7)) ffffff
  screenshot "$E2E_TMP/$system-drawn.png"
}

# Puts $1 into the text field that has the keyboard, through the clipboard.
# (xdotool types a character the keyboard map lacks, any Japanese one, by
# mapping it to a spare key for a moment; wine, when busy, reads the key after
# the map has changed again and gets another character.)
paste_text() {
  printf '%s' "$1" | xclip -selection clipboard -i -quiet >/dev/null 2>&1 &
  E2E_PIDS+=("$!")
  local deadline=$((SECONDS + WINE_WAIT_S))
  until [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the clipboard does not take the text"
    sleep 0.2
  done
  xdotool key ctrl+v
  sleep 0.5
}

# Clicks Save and gives the save dialog the path $2 ($1: wine or linux).
save_as() {
  local system="$1" path="$2"
  click_control saveButton
  wait_dialog_of "$system"
  if [ "$system" = wine ]; then
    # The system's dialog: its file name field has the keyboard.
    xdotool key End shift+Home BackSpace
  else
    xdotool key ctrl+a BackSpace
  fi
  paste_text "$path"
  sleep 0.5
  xdotool key Return
}

# The overwrite question: a dialog titled 保　　存, given the keyboard. Its
# text names the file with the system's separators.
wait_question() {
  wait_for_wine_title "保　　存" --onlyvisible --name '.'
  DIALOG="$FOUND"
  xprop -id "$DIALOG" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
    fail "the question is no dialog window"
  xdotool windowfocus --sync "$DIALOG" >/dev/null 2>&1 || true
  sleep 0.5
}

start_xvfb
mkdir -p "$E2E_TMP/wine-saved"

# The Linux build's icon of the drawing, saved on the desktop, where the
# dialog starts: only the name is typed (a path would bring up the dialog's
# completion list as it is typed).
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
draw linux
linux_saved="$HOME/Desktop/アイコン.ico"
save_as linux "アイコン.ico"
deadline=$((SECONDS + WINE_WAIT_S))
until [ "$(stat -c %s "$linux_saved" 2>/dev/null)" = 4286 ]; do
  [ "$SECONDS" -lt "$deadline" ] || { screenshot "$E2E_TMP/linux-save.png"; fail "the Linux build saved no 4,286-byte icon"; }
  sleep 0.2
done
kill "$TESMO_PID"
wait "$TESMO_PID" 2>/dev/null || true

# The same under wine, saved under a Japanese name through the system's dialog.
start_wine_tesmo
find_wine_window "無題 - Tesmo[purlo softZelvo]"
draw wine
saved="$E2E_TMP/wine-saved/アイコン.ico"
save_as wine "$(winpath "$E2E_TMP/wine-saved/アイコン")"
wait_for_file_size "$saved" 4286
wait_no_dialog_window
after_dialog
cmp "$saved" "$linux_saved" ||
  fail "the icon saved under wine differs from the Linux build's"
wait_for_wine_title "アイコン.ico - Tesmo[purlo softZelvo]" --name 'Tesmo\[purlo softZelvo\]$'
cp "$saved" "$E2E_TMP/first.ico"

# Again under the same name: the overwrite question, titled 保　　存, answered
# No with the keyboard; nothing is written.
save_as wine "$(winpath "$E2E_TMP/wine-saved/アイコン.ico")"
wait_question
screenshot "$E2E_TMP/question.png"
xdotool key n
wait_no_dialog_window
after_dialog
sleep 1
cmp -s "$saved" "$E2E_TMP/first.ico" || fail "answering No changed the file"
[ -z "$(find "$E2E_TMP/wine-saved" -name '.tesmo-*')" ] || fail "a temporary was left behind"

# A new black cell, saved once more and answered Yes: the file holds it.
click_control paletteCell0
wait_pixel 260 100 000000
click_at "$(cell_x 30)" "$(cell_y 1)"
rest_pointer
wait_pixel $((632 + 30)) $((208 + 1)) 000000
save_as wine "$(winpath "$E2E_TMP/wine-saved/アイコン.ico")"
wait_question
xdotool key y
wait_no_dialog_window
for _ in $(seq 1 300); do cmp -s "$saved" "$E2E_TMP/first.ico" || break; sleep 0.2; done
[ "$(stat -c %s "$saved")" = 4286 ] || fail "the replaced icon is not 4,286 bytes"
# Cell (30, 1): pixel 30 of row 1, rows stored bottom first, after 62 bytes.
got="$(od -An -tx1 -j $((62 + 4 * ((31 - 1) * 32 + 30))) -N 4 "$saved" | tr -d ' \n')"
[ "$got" = 000000ff ] || fail "cell (30, 1) holds $got after Yes, not opaque black"
echo "ok"
