#!/usr/bin/env bash
# On a desktop with no opener at all (no xdg-open, no browser on the PATH),
# and on one whose xdg-open finds nothing to open with (it says "no method
# available" and exits 3), the help button and the home-page button each
# bring up a message box over the window, titled with the caption, instead of
# doing nothing (the GUI test checks its text: the manual's file, the page's
# address). Each box closes with Return and the window goes on working.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

# The program started with a PATH that holds only the folder $1.
real_bin="$(readlink -f "$TESMO_BIN")"
with_path() {
  TESMO_BIN="$E2E_TMP/tesmo-$(basename "$1")"
  printf '#!/bin/sh\nPATH="%s" exec "%s" "$@"\n' "$1" "$real_bin" >"$TESMO_BIN"
  chmod +x "$TESMO_BIN"
}
unset BROWSER DEFAULT_BROWSER XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID

CAPTION="無題 - Tesmo[purlo softZelvo]"
start_xvfb

# Clicks the toolbar button at client x $1 and waits for the message box: a
# second visible window with the caption as title, in front of the window's
# client area. Closes it with Return.
message_after_click() {
  click_at "$(($1 + 24))" 40
  local box="" cand
  for _ in $(seq 1 100); do
    for cand in $(xdotool search --onlyvisible --name 'Tesmo\[purlo softZelvo\]$' 2>/dev/null || true); do
      if [ "$cand" != "$main" ] && [ "$(xdotool getwindowname "$cand")" = "$CAPTION" ]; then
        box="$cand"
      fi
    done
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || fail "no message box after clicking the button at $1"
  xdotool windowfocus --sync "$box" >/dev/null 2>&1 || true
  sleep 0.3
  screenshot "$E2E_TMP/message-$1.png"
  # The box stands over the window (a person can read it there).
  eval "$(LC_ALL=C xwininfo -id "$box" | awk '/Absolute upper-left X/ {print "BOX_X=" $4}
                                             /Absolute upper-left Y/ {print "BOX_Y=" $4}')"
  [ "$BOX_X" -ge "$WIN_X" ] && [ "$BOX_Y" -ge "$WIN_Y" ] &&
    [ "$BOX_X" -lt $((WIN_X + WIN_W)) ] && [ "$BOX_Y" -lt $((WIN_Y + WIN_H)) ] ||
    fail "the message box stands at ($BOX_X, $BOX_Y), off the window"
  xdotool key Return
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name 'Tesmo\[purlo softZelvo\]$' 2>/dev/null | grep -qx "$box" || return 0
    sleep 0.1
  done
  fail "the message box did not close"
}

# An opener that runs and fails, as xdg-open does without a browser.
mkdir -p "$E2E_TMP/empty" "$E2E_TMP/failing"
printf '#!/bin/sh\necho "xdg-open: no method available for opening $1" >&2\nexit 3\n' \
  >"$E2E_TMP/failing/xdg-open"
chmod +x "$E2E_TMP/failing/xdg-open"

for desktop in empty failing; do
  with_path "$E2E_TMP/$desktop"
  start_tesmo
  find_window "$CAPTION"
  main="$WIN"
  message_after_click "$(($(control_x helpButton) - 24))"
  message_after_click "$(($(control_x homePageButton) - 24))"

  # The window still answers: the pen paints.
  click_at $((CANVAS_X + 5)) $((CANVAS_Y + 5))
  pointer_to 20 400
  shot="$E2E_TMP/after-$desktop.png"
  screenshot "$shot"
  expect_pixel "$shot" 632 208 000000
  kill "$TESMO_PID"
  wait "$TESMO_PID" 2>/dev/null || true
done
echo "ok"
