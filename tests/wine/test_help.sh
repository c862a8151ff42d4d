#!/usr/bin/env bash
# The help and home-page buttons of tesmo.exe under wine hand the page to the
# system's shell (ShellExecuteW, through Qt's desktop services), which opens it
# in the user's browser: under wine its winebrowser, which passes it on to the
# desktop's opener, here a stand-in xdg-open that records its arguments. The
# help page is drumo.htm beside the program; the home page the address the
# build was configured with. The folder copied to a name with spaces, "&",
# "%", "^" and parentheses still opens its own page, and runs nothing that
# the name spells.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

record_opener

# Line $1 must be the file URL of $2.
check_file_url() {
  "$PY" - "$1" "$2" <<'PYEOF' || fail "help opened as '$1', want $2"
import os, sys
from urllib.parse import urlparse, unquote
count, url = sys.argv[1].split("\t", 1)
u = urlparse(url)
assert count == "1", count
assert u.scheme == "file" and u.netloc in ("", "localhost"), url
assert os.path.realpath(unquote(u.path)) == os.path.realpath(sys.argv[2]), unquote(u.path)
assert os.path.isfile(sys.argv[2])
PYEOF
}

start_xvfb
start_wine_tesmo
find_wine_window "無題 - Tesmo[purlo softZelvo]"
wait_takes_input

click_control helpButton
check_file_url "$(opened_line 1)" "$TESMO_WINDOWS_FOLDER/drumo.htm"

cache="$TESMO_WINDOWS_FOLDER/../build/windows/CMakeCache.txt"
want_home="$(sed -n 's/^TESMO_HOMEPAGE_URL:[A-Z]*=//p' "$cache" 2>/dev/null || true)"
[ -n "$want_home" ] || fail "no TESMO_HOMEPAGE_URL in $cache"
click_control homePageButton
line="$(opened_line 2)"
[ "$line" = "1"$'\t'"$want_home" ] || fail "home page opened as '$line', want $want_home"
# No message box came up ("could not open"): the window still has no dialog.
[ -z "$(wine_dialogs)" ] || fail "a dialog came up"
xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || true
xdotool key alt+F4
wait_for_exit
wine_cleanup

# A folder name that a command line would split and run: "&" starts another
# command in Windows' command interpreter.
# (Not ";": wine finds no DLL beside a program in a folder so named; nor the
# name of an environment variable between two "%": the shell puts in its
# value. docs/install.md says so.)
odd="$E2E_TMP/Tesmo dir & mkdir PWNED & (x) 100% ^z"
cp -r "$TESMO_WINDOWS_FOLDER" "$odd"
TESMO_WINDOWS_FOLDER="$odd"
mkdir -p "$E2E_TMP/cwd"
cd "$E2E_TMP/cwd"
start_wine_tesmo
find_wine_window "無題 - Tesmo[purlo softZelvo]"
wait_takes_input
click_control helpButton
check_file_url "$(opened_line 3)" "$odd/drumo.htm"
sleep 1
[ "$(wc -l <"$OPENED")" -eq 3 ] || fail "the opener ran $(wc -l <"$OPENED") times"
[ -z "$(find "$E2E_TMP" "$WINEPREFIX/drive_c" -name PWNED)" ] || fail "a command in the folder name ran"
echo "ok"
