#!/usr/bin/env bash
# Where the window opens on a 1024×768 screen: centred where it fits, and at
# scale factors whose window is larger than the screen, with its top left
# corner (where a title bar would be) on the screen, never beyond its edge.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

start_xvfb 1024x768

# Starts the editor at scale factor $1 and prints "x y w h" of its client area.
place_at_scale() {
  export QT_SCALE_FACTOR="$1"
  start_tesmo
  find_window "無題 - Tesmo[purlo softZelvo]"
  echo "$WIN_X $WIN_Y $WIN_W $WIN_H"
  if [ -n "${TESMO_E2E_KEEP:-}" ]; then screenshot "$E2E_TMP/scale-$1.png"; fi
  kill "$TESMO_PID"
  wait "$TESMO_PID" 2>/dev/null || true
  unset QT_SCALE_FACTOR
}

read -r x y w h <<<"$(place_at_scale 1 | tail -1)"
[ "$w $h" = "798 573" ] || fail "client area at 1: $w $h"
# Centred: (1024 - 798) / 2 and (768 - 573) / 2.
[ "$x $y" = "113 97" ] || fail "window at 1 opens at ($x, $y), want (113, 97)"

for factor in 2 1.5; do
  read -r x y w h <<<"$(place_at_scale "$factor" | tail -1)"
  [ "$w" -gt 1024 ] && [ "$h" -gt 768 ] || fail "window at $factor is only $w × $h"
  [ "$x $y" = "0 0" ] || fail "window at $factor opens at ($x, $y), want (0, 0)"
done
echo "ok"
