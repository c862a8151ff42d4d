#!/usr/bin/env bash
# Link mode as the map program starts it: `tesmo rapo` shows the notice; a
# drawing made with the real pointer is handed over when the window closes,
# also when the close comes from a logout (SIGTERM).
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"

start_xvfb
start_tesmo rapo
find_window "無題 - Tesmo[purlo softZelvo]"
data_dir="$XDG_DATA_HOME/$(basename "$(dirname "$TESMO_BIN")")"
[ -d "$data_dir" ] || fail "data folder $data_dir was not made at start"

# The notice line sits at the top of the window, in the banner.
shot="$E2E_TMP/notice.png"
screenshot "$shot"
"$PY" - "$shot" "$WIN_X" "$WIN_Y" <<'PYEOF' || fail "no notice text in the banner"
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
ox, oy = int(sys.argv[2]), int(sys.argv[3])
# The notice is drawn in 0x00808000 (teal) over the dark banner, rows 0..11.
teal = sum(1 for x in range(0, 703) for y in range(0, 12)
           if img.getpixel((ox + x, oy + y)) == (0, 128, 128))
sys.exit(0 if teal > 50 else 1)
PYEOF

# One black cell with the pen at (3, 4), then a logout closes the window.
click_at $(cell_x 3) $(cell_y 4)
kill -TERM "$TESMO_PID"
status=0
wait "$TESMO_PID" || status=$?
[ "$status" -eq 0 ] || fail "tesmo exited with $status"

for f in tolv.sys vossik.sys; do
  [ "$(stat -c %s "$data_dir/$f")" -eq 4286 ] || fail "$f is not 4,286 bytes"
done
cmp -s "$data_dir/tolv.sys" "$data_dir/vossik.sys" || fail "the two files differ"
# Cell (3, 4) is pixel 3 of row 4, stored bottom row first: 4 bytes each, after 62 header bytes.
offset=$((62 + 4 * ((31 - 4) * 32 + 3)))
got="$(od -An -tx1 -j "$offset" -N 4 "$data_dir/tolv.sys" | tr -d ' \n')"
[ "$got" = "00000000" ] || fail "cell (3, 4) holds $got, not opaque black"
white="$(od -An -tx1 -j 62 -N 4 "$data_dir/tolv.sys" | tr -d ' \n')"
[ "$white" = "ffffff00" ] || fail "cell (0, 31) holds $white, not white"
echo "PASS"
