#!/usr/bin/env bash
# The real editor under Xvfb: its window by its caption, at its size, the white
# canvas with its grid, the banner, the bands and the actual-size view where
# they belong.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

start_xvfb
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
[ "$WIN_W" = 798 ] && [ "$WIN_H" = 573 ] || fail "client area ${WIN_W}x${WIN_H}"
# Centred on the 1024×768 screen.
[ "$WIN_X" = $(((1024 - 798) / 2)) ] || fail "window x $WIN_X"
pointer_to 5 300  # the pointer off the canvas and off the buttons
shot="$E2E_TMP/start.png"
screenshot "$shot"

expect_fresh_window "$shot"

if [ -n "${TESMO_SCREENSHOT_OUT:-}" ]; then
  convert-im6.q16 "$shot" -crop "798x573+${WIN_X}+${WIN_Y}" +repage "$TESMO_SCREENSHOT_OUT"
fi
echo "ok"
