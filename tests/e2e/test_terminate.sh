#!/usr/bin/env bash
# SIGTERM and the editor's start-up: the pipe its signal handler writes to is
# not inherited by programs it starts (close-on-exec); a SIGTERM closes the
# window the ordinary way; a SIGTERM while the command-line import's question
# is up (the window not shown yet) ends the program without ever showing the
# window, and in link mode the hand-over still happens.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

# The pipes the editor made itself (both of their ends are its own; a pipe
# handed down by whoever started it has one) are close-on-exec: O_CLOEXEC is
# 02000000 in the octal flags of /proc/PID/fdinfo.
check_pipes_cloexec() {
  local fd target flags own=0
  declare -A ends=()
  for fd in /proc/"$TESMO_PID"/fd/*; do
    target="$(readlink "$fd" 2>/dev/null || true)"
    case "$target" in pipe:*) ends[$target]=$(( ${ends[$target]:-0} + 1 )) ;; esac
  done
  for fd in /proc/"$TESMO_PID"/fd/*; do
    target="$(readlink "$fd" 2>/dev/null || true)"
    case "$target" in pipe:*) ;; *) continue ;; esac
    [ "${ends[$target]}" -ge 2 ] || continue
    own=$((own + 1))
    flags="$(awk '/^flags:/ {print $2}' "/proc/$TESMO_PID/fdinfo/$(basename "$fd")")"
    (( (8#$flags & 8#2000000) != 0 )) || fail "pipe fd $(basename "$fd") ($target) would be inherited by programs the editor starts (flags $flags)"
  done
  [ "$own" -ge 2 ] || fail "the signal pipe is not among the editor's open files"
}

# Waits up to 10 s for the editor to exit; its exit status in STATUS.
wait_exit() {
  local i
  for i in $(seq 1 100); do
    kill -0 "$TESMO_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$TESMO_PID" 2>/dev/null && fail "tesmo did not exit after SIGTERM"
  STATUS=0
  wait "$TESMO_PID" || STATUS=$?
}

start_xvfb

# 1. A plain start: pipes close-on-exec, SIGTERM closes the window, status 0.
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
check_pipes_cloexec
kill -TERM "$TESMO_PID"
wait_exit
[ "$STATUS" -eq 0 ] || fail "tesmo exited with $STATUS after SIGTERM"

# 2. SIGTERM while the import question waits, before the window is shown: the
#    program ends and its window is never mapped.
/usr/bin/python3 -c "
from PIL import Image
Image.new('RGB', (40, 40), (200, 10, 10)).save('$E2E_TMP/red.png')"
start_tesmo "$E2E_TMP/red.png"
wait_for_title "画像読込" --onlyvisible --pid "$TESMO_PID"
[ -n "$FOUND" ] || fail "no import question"
for w in $(xdotool search --onlyvisible --name 'Tesmo\[purlo softZelvo\]$' 2>/dev/null || true); do
  fail "the window is shown before the question was answered"
done
kill -TERM "$TESMO_PID"
wait_exit
[ "$STATUS" -eq 0 ] || fail "tesmo exited with $STATUS after SIGTERM during the question"

# 3. SIGTERM as soon as a link-mode editor has begun to build its window (it
#    makes its data folder first thing), before the window is shown: the icon
#    is still handed over.
data_dir="$XDG_DATA_HOME/$(basename "$(dirname "$TESMO_BIN")")"
rm -rf "$data_dir"
start_tesmo rapo
for _ in $(seq 1 600); do
  [ -d "$data_dir" ] && break
  sleep 0.01
done
[ -d "$data_dir" ] || fail "tesmo rapo made no data folder"
kill -TERM "$TESMO_PID"
wait_exit
[ "$STATUS" -eq 0 ] || fail "tesmo rapo exited with $STATUS after SIGTERM"
[ "$(stat -c %s "$data_dir/tolv.sys" 2>/dev/null)" = 4286 ] || fail "no hand-over after an early SIGTERM"
echo "ok"
