#!/usr/bin/env bash
# A screen reader's view of the window, through AT-SPI on a private session
# bus: the window is a frame named by its caption; every toolbar button a push
# button named by its tool tip; the tool buttons named in Japanese, the
# current one checked; the palette cells and swatches named by their place and
# colour with the colour's value; the canvas and the actual-size view named.
# Pressing through the accessibility actions does what a click does: a toolbar
# button runs its command, a tool button makes its tool current (the marker
# moves, the change is announced), a palette cell sets the left colour (and
# the swatch's new name is announced). The canvas tells the cell under the
# pointer.
#
# Needs dbus-run-session, the AT-SPI bus (at-spi2-core) and pyatspi
# (python3-pyatspi), from scripts/setup.sh; without them it is skipped (a
# failure in CI).
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../skip.sh"

# Everything runs inside its own session bus, so the accessibility bus it
# starts is private to this test and goes with it.
if [ -z "${TESMO_A11Y_PRIVATE_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing"
  [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is missing"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "pyatspi is missing"
  # The bus's own complaints (it may not raise its file limit) are noise.
  exec env TESMO_A11Y_PRIVATE_BUS=1 dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon' >&2)
fi

source "$here/lib.sh"
probe() { "$PY" "$here/atspi_probe.py" "$@"; }
MARKER=008080 # the current-tool frame, 0x00808000

start_xvfb 1024x768
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"

# --- The tree at start --------------------------------------------------------
probe tree "無題 - Tesmo[purlo softZelvo]" || fail "the accessible tree"

# --- A toolbar button pressed through its action runs its command --------------
# A pen dot at cell (2, 3); the mirror button moves it to (29, 3).
click_at "$(cell_x 2)" "$(cell_y 3)"
pointer_to 20 400
shot="$E2E_TMP/drawn.png"
screenshot "$shot"
expect_pixel "$shot" "$(cell_x 2)" "$(cell_y 3)" 000000
probe press "左右反転" || fail "pressing 左右反転"
shot="$E2E_TMP/mirrored.png"
screenshot "$shot"
expect_pixel "$shot" "$(cell_x 29)" "$(cell_y 3)" 000000
expect_pixel "$shot" "$(cell_x 2)" "$(cell_y 3)" ffffff
expect_pixel "$shot" $((632 + 29)) $((208 + 3)) 000000 # the actual-size view

# --- A tool button: checked, announced, and the marker moves --------------------
expect_pixel "$shot" 9 73 "$MARKER"
probe press-tool "直線" || fail "pressing the line tool"
shot="$E2E_TMP/line-tool.png"
screenshot "$shot"
expect_pixel "$shot" 49 73 "$MARKER"
[ "$(pixel "$shot" 9 73)" != "$MARKER" ] || fail "the marker still frames the pen"
# The line tool is really current: a drag draws a line.
drag "$(cell_x 4)" "$(cell_y 20)" "$(cell_x 12)" "$(cell_y 20)"
pointer_to 20 400
shot="$E2E_TMP/line.png"
screenshot "$shot"
for c in 4 8 12; do expect_pixel "$shot" "$(cell_x "$c")" "$(cell_y 20)" 000000; done

# --- A palette cell sets the left colour, and the swatch says so ---------------
probe press-expect "パレット 13: 赤" Press object:property-change:accessible-name "左の色: 赤" ||
  fail "pressing palette cell 13"
[ "$(probe text "左の色" name)" = "左の色: 赤" ] || fail "left swatch named '$(probe text "左の色" name)'"
[ "$(probe text "左の色" description)" = "#FF0000" ] || fail "left swatch value"
shot="$E2E_TMP/red.png"
screenshot "$shot"
expect_pixel "$shot" $((248 + 20)) $((88 + 12)) ff0000
# The second action is the right button's.
probe press-expect "パレット 10: 青" PressRight object:property-change:accessible-name "右の色: 青" ||
  fail "pressing palette cell 10 for the right colour"
[ "$(probe text "左の色" name)" = "左の色: 赤" ] || fail "the right button's action changed the left colour"

# --- The canvas tells the cell under the pointer, and says when it changes ------
listening="$E2E_TMP/listening"
probe listen object:property-change:accessible-description "キャンバス" >"$listening" &
listener=$!
for _ in $(seq 1 100); do grep -q listening "$listening" && break; sleep 0.1; done
pointer_to "$(cell_x 5)" "$(cell_y 12)"
wait "$listener" || fail "no word from the canvas when the pointer came over it"
[ "$(probe text "キャンバス" description)" = "列 5、行 12" ] ||
  fail "canvas says '$(probe text "キャンバス" description)'"
pointer_to "$(cell_x 31)" "$(cell_y 0)"
[ "$(probe text "キャンバス" description)" = "列 31、行 0" ] ||
  fail "canvas says '$(probe text "キャンバス" description)'"

# --- The keyboard: Tab walks the controls in reading order, and a screen ---
# reader hears each one's name and role as it takes the focus; Space on a tool
# button makes it current, and that is announced.
walk="$E2E_TMP/walk"
probe focus-walk 16 >"$walk" &
walker=$!
for _ in $(seq 1 100); do grep -q listening "$walk" && break; sleep 0.1; done
xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || true
for _ in $(seq 1 16); do xdotool key Tab; sleep 0.15; done
wait "$walker" || fail "the focus walk"
expected="新規	push button
開く	push button
保存	push button
元に戻す	push button
切り取り	push button
コピー	push button
貼り付け	push button
回転	push button
左右反転	push button
上下反転	push button
purlo soft♪ホームページへアクセスします	push button
説明書	push button
ペン	radio button
直線	radio button
四角形	radio button
楕円	radio button"
[ "$(grep -v listening "$walk")" = "$expected" ] ||
  fail "the focus walked $(grep -v listening "$walk" | tr '\n' '|')"
# The focus is on the ellipse tool: Space makes it current.
listening="$E2E_TMP/checked"
probe listen object:state-changed:checked "楕円" >"$listening" &
listener=$!
for _ in $(seq 1 100); do grep -q listening "$listening" && break; sleep 0.1; done
xdotool key space
wait "$listener" || fail "choosing the ellipse with Space was not announced"
shot="$E2E_TMP/ellipse.png"
screenshot "$shot"
expect_pixel "$shot" 129 73 "$MARKER"

kill -0 "$TESMO_PID" || fail "tesmo exited"
echo "ok"
