# Shared helpers of the end-to-end tests of the Windows build under wine: the
# Windows folder that scripts/build-windows.sh made, a wine prefix made by
# make_prefix.sh, the Linux end-to-end helpers (a private Xvfb, screenshots,
# pixels, the real pointer) and the Linux programs to compare with.
#
# Environment (ctest sets it, tests/CMakeLists.txt):
#   TESMO_WINDOWS_FOLDER   the folder OUT/tesmo
#   TESMO_WINE_GUI         the folder make_prefix.sh prepared (prefix, locale, stand-in)
#   TESMO_BIN              the Linux editor, TESMO_CONVERT_BIN the Linux converter
#
# A tool that is missing makes a test skip (77), or fail in CI (tests/skip.sh).
# Source it from a test script; it sets `set -euo pipefail` and cleans up on exit.

source "$(dirname "${BASH_SOURCE[0]}")/../skip.sh"

wine_missing() {
  skip "$* missing (scripts/setup.sh installs it)"
}

# The tools every test here needs; a test adds its own with need_tools.
need_tools() {
  local missing=() tool
  for tool in "$@"; do command -v "$tool" >/dev/null 2>&1 || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] || wine_missing "${missing[*]}"
}

WINE=""
for candidate in "$(command -v wine64 2>/dev/null || true)" /usr/lib/wine/wine64; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then WINE="$candidate"; break; fi
done
[ -n "$WINE" ] || wine_missing "wine64"
WINESERVER="$(dirname "$WINE")/wineserver"
[ -x "$WINESERVER" ] || WINESERVER="$(command -v wineserver || true)"
[ -n "$WINESERVER" ] || wine_missing "wineserver"
need_tools Xvfb xdotool xwininfo xprop xdpyinfo import /usr/bin/python3
/usr/bin/python3 -c 'import PIL' 2>/dev/null || wine_missing "python3-pil"

wine_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The Linux end-to-end helpers need the Linux editor, which every test here
# compares with.
source "$wine_here/../e2e/lib.sh"

: "${TESMO_WINDOWS_FOLDER:?TESMO_WINDOWS_FOLDER must name the Windows folder}"
: "${TESMO_WINE_GUI:?TESMO_WINE_GUI must name the folder make_prefix.sh prepared}"
[ -f "$TESMO_WINDOWS_FOLDER/tesmo.exe" ] || fail "no tesmo.exe in $TESMO_WINDOWS_FOLDER"
[ -e "$TESMO_WINE_GUI/ready" ] || fail "$TESMO_WINE_GUI was not prepared (make_prefix.sh)"

# A failure keeps the screen as it was, for a person to look at (with
# TESMO_E2E_KEEP set, in that folder).
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ] && [ -n "${TESMO_E2E_KEEP:-}" ]; then
    mkdir -p "$TESMO_E2E_KEEP"
    import -window root "png:$TESMO_E2E_KEEP/$(basename "$0" .sh)-failure.png" 2>/dev/null || true
  fi
  exit 1
}

# Wine's own chatter off; no .NET or HTML engine (nothing here needs them).
export WINEPREFIX="$TESMO_WINE_GUI/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine as a Japanese Windows (code page 932) whose file names reach Linux in
# UTF-8: a Japanese UTF-8 locale of the tests' own, as no system locale need exist.
WINE_ENV=(env LOCPATH="$TESMO_WINE_GUI/locale" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8)

# Ends everything of the prefix and waits (two minutes at most) until it has
# ended; then the next test starts its own wine session on its own display.
wine_cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  timeout 120 "$WINESERVER" -w >/dev/null 2>&1 || true
}
# The prefix's programs first, so that none is left for e2e_cleanup to wait on.
trap 'wine_cleanup; e2e_cleanup' EXIT

# A Windows path of a Linux path, on wine's drive Z: (the whole file system).
winpath() {
  local p
  p="$(realpath -m "$1")"
  printf 'Z:%s' "${p//\//\\}"
}

# Runs a Windows program of the prefix in the background; sets WINE_PID.
wine_start() {
  local log="$1"
  shift
  "${WINE_ENV[@]}" "$WINE" "$@" >"$log" 2>&1 &
  WINE_PID=$!
  E2E_PIDS+=("$WINE_PID")
}

# Starts tesmo.exe from the Windows folder with the given arguments.
start_wine_tesmo() {
  wine_start "$E2E_TMP/tesmo-exe.log" "$TESMO_WINDOWS_FOLDER/tesmo.exe" "$@"
  TESMO_PID="$WINE_PID"
}

# How long a start under wine may take: a wine session's first program starts
# the session's services too, tens of seconds on a loaded machine.
WINE_WAIT_S=240
OPENER_WAIT_S="$WINE_WAIT_S"  # the opener record (record_opener)

# Waits for a window titled exactly $1 among `xdotool search "${@:2}"`; sets
# FOUND. Fails when the program TESMO_PID ended or after WINE_WAIT_S seconds.
wait_for_wine_title() {
  local title="$1"
  shift
  TITLE_WAIT_S="$WINE_WAIT_S" TESMO_LOG="$E2E_TMP/tesmo-exe.log" wait_for_title "$title" "$@"
  [ -n "$FOUND" ] || fail "no window titled '$title' after $WINE_WAIT_S s"
}

# Waits for the editor's window with caption $1; sets WIN, WIN_X, WIN_Y, WIN_W,
# WIN_H (the client area on the screen: wine makes no frame without a window
# manager) once it has painted.
find_wine_window() {
  wait_for_wine_title "$1" --name 'Tesmo\[purlo softZelvo\]$'
  WIN="$FOUND"
  window_geometry "$WIN"
  wait_painted
}

window_geometry() {
  eval "$(LC_ALL=C xwininfo -id "$1" | awk '/Absolute upper-left X/ {print "WIN_X=" $4}
                                      /Absolute upper-left Y/ {print "WIN_Y=" $4}
                                      /Width:/ {print "WIN_W=" $2}
                                      /Height:/ {print "WIN_H=" $2}')"
}

# Until the banner shows its colour at (600, 5) of the client area.
wait_painted() {
  local deadline=$((SECONDS + WINE_WAIT_S))
  while [ "$SECONDS" -lt "$deadline" ]; do
    import -window root "png:$E2E_TMP/paint-probe.png" 2>/dev/null &&
      [ "$(pixel "$E2E_TMP/paint-probe.png" 600 5)" = 404040 ] && return 0
    sleep 0.3
  done
  fail "the window did not paint within $WINE_WAIT_S s"
}

# Visible dialog windows of the program (a file dialog, a message box).
wine_dialogs() { dialog_windows --name ''; }

# Waits for one dialog window among `xdotool search --onlyvisible "$@"` (by
# default every window: wine's dialogs belong to no pid xdotool knows); sets
# DIALOG and gives it the keyboard (no window manager runs to do that).
wait_dialog_window() {
  local deadline=$((SECONDS + WINE_WAIT_S)) search=("$@")
  [ $# -gt 0 ] || search=(--name '')
  DIALOG=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    DIALOG="$(dialog_windows "${search[@]}" | head -n 1)"
    if [ -n "$DIALOG" ]; then
      xdotool windowfocus --sync "$DIALOG" >/dev/null 2>&1 || true
      sleep 0.5
      return 0
    fi
    kill -0 "$TESMO_PID" 2>/dev/null || fail "the program ended"
    sleep 0.2
  done
  fail "no dialog appeared within $WINE_WAIT_S s"
}

# Waits until no dialog window is left (the same search as wait_dialog_window).
wait_no_dialog_window() {
  local deadline=$((SECONDS + WINE_WAIT_S)) search=("$@")
  [ $# -gt 0 ] || search=(--name '')
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -z "$(dialog_windows "${search[@]}")" ] && return 0
    sleep 0.2
  done
  fail "a dialog stayed open"
}

# Waits until the file $1 exists with $2 bytes.
wait_for_file_size() {
  local deadline=$((SECONDS + WINE_WAIT_S))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -f "$1" ] && [ "$(stat -c %s "$1")" = "$2" ] && return 0
    sleep 0.2
  done
  fail "$1 did not appear with $2 bytes"
}

# Fails unless the program ended well (EXIT_STATUS of wait_for_exit). Under
# wine a program whose end takes long (a loaded machine) is finished off by
# wine's server with SIGKILL once it has done its work: status 137 then, where
# Windows says 0 (docs/install.md).
check_clean_exit() {
  [ "$EXIT_STATUS" -eq 0 ] || [ "$EXIT_STATUS" -eq 137 ] ||
    fail "tesmo.exe ended with status $EXIT_STATUS"
}

# Waits until the program TESMO_PID has ended; sets EXIT_STATUS.
wait_for_exit() {
  local deadline=$((SECONDS + WINE_WAIT_S))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$TESMO_PID" 2>/dev/null; then
      EXIT_STATUS=0
      wait "$TESMO_PID" || EXIT_STATUS=$?
      return 0
    fi
    sleep 0.2
  done
  fail "the program did not end within $WINE_WAIT_S s"
}

# Whether screenshots $1 and $2 show the same pixels in the client rectangle
# left $3, top $4, width $5, height $6.
same_region() {
  "$PY" - "$@" "$WIN_X" "$WIN_Y" <<'PYEOF'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB")
b = Image.open(sys.argv[2]).convert("RGB")
l, t, w, h, ox, oy = map(int, sys.argv[3:9])
box = (ox + l, oy + t, ox + l + w, oy + t + h)
sys.exit(0 if a.crop(box).tobytes() == b.crop(box).tobytes() else 1)
PYEOF
}

# Waits until the window takes the pointer again, after a dialog closed: the
# hover highlight comes over the help button (744, 16) as the pointer moves
# there, and goes again as it leaves. Under wine a window takes a moment after
# its dialog has gone before it takes clicks again; a click too early is lost.
wait_takes_input() {
  local deadline=$((SECONDS + WINE_WAIT_S)) x=760 lit=""
  pointer_to 600 40
  sleep 0.3
  import -window root "png:$E2E_TMP/input-base.png"
  while [ "$SECONDS" -lt "$deadline" ]; do
    # A move each time: a window that was blocked sees no pointer until it moves.
    x=$((x == 760 ? 761 : 760))
    pointer_to "$x" 58
    import -window root "png:$E2E_TMP/input-probe.png"
    if ! same_region "$E2E_TMP/input-base.png" "$E2E_TMP/input-probe.png" 744 16 48 48; then
      lit=1
      break
    fi
    sleep 0.2
  done
  [ -n "$lit" ] || fail "the window took no pointer within $WINE_WAIT_S s"
  pointer_to 600 40
  while [ "$SECONDS" -lt "$deadline" ]; do
    import -window root "png:$E2E_TMP/input-probe.png"
    same_region "$E2E_TMP/input-base.png" "$E2E_TMP/input-probe.png" 744 16 48 48 && return 0
    sleep 0.2
  done
  fail "the highlight stayed on the help button"
}

# Waits until client pixel ($1, $2) shows rrggbb $3 (the program may be slow
# to paint on a loaded machine); the last screenshot stays in $E2E_TMP/last.png.
wait_pixel() {
  local deadline=$((SECONDS + WINE_WAIT_S)) got=""
  while [ "$SECONDS" -lt "$deadline" ]; do
    import -window root "png:$E2E_TMP/last.png"
    got="$(pixel "$E2E_TMP/last.png" "$1" "$2")"
    [ "$got" = "$3" ] && return 0
    sleep 0.2
  done
  fail "pixel ($1, $2) is $got, want $3"
}
