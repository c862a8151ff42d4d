#!/usr/bin/env bash
# The link mode of tesmo.exe under wine, with a stand-in for the companion map
# program (kelvane_standin.cpp: a window titled "Kelvane[purlo softZelvo]"):
#
# - `tesmo.exe rapo` shows the notice and makes its data folder at start, in
#   the roaming application-data folder (CSIDL_APPDATA), named after the
#   folder that holds the program;
# - a drawing made with the real pointer is handed over when the window is
#   closed from the keyboard (Alt+F4): the companion is brought to the front
#   and receives one WM_COPYDATA (dwData 0, cbData 6, "123_1" and a zero byte,
#   wParam the editor's window), and reads the two files it was told about;
# - the end of the Windows session hands the icon over as well.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

appdata="$(ls -d "$WINEPREFIX"/drive_c/users/*/AppData/Roaming | grep -v /Public/ | head -n 1)"
[ -d "$appdata" ] || fail "the prefix has no roaming application-data folder"
folder_name="$(basename "$TESMO_WINDOWS_FOLDER")"
data_dir="$appdata/$folder_name"
rm -rf "$data_dir" "$appdata/../Local/$folder_name"

# Starts the stand-in companion, reporting into $1; waits until its window is
# there. It finds its data folder through the shell and says which.
start_companion() {
  mkdir -p "$1"
  wine_start "$1.log" "$TESMO_WINE_GUI/kelvane_standin.exe" "$folder_name" "$(winpath "$1")"
  local deadline=$((SECONDS + WINE_WAIT_S))
  until [ -s "$1/ready" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { cat "$1.log" >&2; fail "the stand-in companion did not start"; }
    sleep 0.2
  done
  wait_for_wine_title "Kelvane[purlo softZelvo]" --name '^Kelvane'
}

# Checks the stand-in's report in $1: one message as the link mode sends it,
# from the editor's window ($2: its caption then), both files read while it
# was handled, 4,286 bytes each and equal, cell ($3, $4) opaque black and
# cell (0, 31) white, in the hand-over's mask-only form.
check_handover() {
  local report="$1" caption="$2" c="$3" r="$4" lines got
  lines="$(wc -l <"$report/report.txt")"
  [ "$lines" -eq 1 ] || fail "the companion received $lines messages: $(cat "$report/report.txt")"
  local want="copydata dwData=0 cbData=6 data=31 32 33 5f 31 00 sender=$caption"
  want+=" foreground=1 tolv.sys=4286 vossik.sys=4286"
  [ "$(cat "$report/report.txt")" = "$want" ] ||
    fail "the companion's report: $(cat "$report/report.txt"), want: $want"
  cmp -s "$report/tolv.sys" "$report/vossik.sys" || fail "the two files differ"
  cmp -s "$report/tolv.sys" "$data_dir/tolv.sys" || fail "the companion read another tolv.sys"
  # Pixel (c, r) in rows stored bottom first, 4 bytes each, after 62 header bytes.
  got="$(od -An -tx1 -j $((62 + 4 * ((31 - r) * 32 + c))) -N 4 "$report/tolv.sys" | tr -d ' \n')"
  [ "$got" = 00000000 ] || fail "cell ($c, $r) holds $got, not opaque black"
  got="$(od -An -tx1 -j 62 -N 4 "$report/tolv.sys" | tr -d ' \n')"
  [ "$got" = ffffff00 ] || fail "cell (0, 31) holds $got, not white"
}

start_xvfb

# The editor starts first: wine asks a session's programs to end in the order
# they started (Windows by their shutdown level, which the stand-in sets so
# that it is asked after the editor).
start_wine_tesmo rapo
find_wine_window "無題 - Tesmo[purlo softZelvo]"
[ -d "$data_dir" ] || fail "no data folder $data_dir after the start"
[ ! -e "$appdata/../Local/$folder_name" ] || fail "a data folder in the local application data"
[ -z "$(ls -A "$data_dir")" ] || fail "the start wrote into the data folder"

# The notice on the banner: teal text, in Japanese glyphs.
screenshot "$E2E_TMP/notice.png"
"$PY" - "$E2E_TMP/notice.png" "$WIN_X" "$WIN_Y" <<'PYEOF' || fail "no notice text in the banner"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
teal = [[img.getpixel((ox + x, oy + y)) == (0, 128, 128) for x in range(703)] for y in range(12)]
count = sum(map(sum, teal))
# "[ Kelvaneに置くアイコン画像を作成 ]": over a hundred pixels, spread
# across its twenty-odd characters.
cols = [x for x in range(703) if any(row[x] for row in teal)]
sys.exit(0 if count > 100 and cols and cols[-1] - cols[0] > 150 else 1)
PYEOF

report="$E2E_TMP/closed"
start_companion "$report"
[ "$(tr -d '\r\n' <"$report/ready")" = "$(winpath "$data_dir" | sed 's|^Z:.*drive_c|C:|')" ] ||
  fail "the companion looks in $(cat "$report/ready"), the editor wrote $data_dir"

# One black cell with the pen at (3, 4); Alt+F4 closes the window.
wait_takes_input
click_at "$(cell_x 3)" "$(cell_y 4)"
pointer_to 5 300
wait_pixel $((632 + 3)) $((208 + 4)) 000000
xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || true
sleep 0.3
xdotool key alt+F4
wait_for_exit
check_clean_exit
for _ in $(seq 1 50); do [ -s "$report/report.txt" ] && break; sleep 0.2; done
check_handover "$report" "無題 - Tesmo[purlo softZelvo]" 3 4

# The end of the session (a sign-out): the window is closed while the editor
# is asked, so the hand-over runs before the session ends the program.
wine_cleanup
start_wine_tesmo rapo
find_wine_window "無題 - Tesmo[purlo softZelvo]"
report="$E2E_TMP/session"
start_companion "$report"
wait_takes_input
click_at "$(cell_x 5)" "$(cell_y 6)"
pointer_to 5 300
wait_pixel $((632 + 5)) $((208 + 6)) 000000
# What is checked is the editor: that it hands over and ends. wineboot itself
# runs beside, bounded, as it sometimes stays after the programs it asked have
# ended on a loaded machine.
"${WINE_ENV[@]}" timeout "$WINE_WAIT_S" "$WINE" wineboot --end-session >"$E2E_TMP/end-session.log" 2>&1 &
E2E_PIDS+=("$!")
wait_for_exit
check_handover "$report" "無題 - Tesmo[purlo softZelvo]" 5 6
echo "ok"
