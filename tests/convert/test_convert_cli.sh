#!/usr/bin/env bash
# tesmo-convert as a user runs it: usage errors, good and bad pictures
# together, --force, places that cannot be written, a batch against single
# conversions, the progress bar on a terminal, and the icons read back by an
# independent reader (Pillow). Environment: TESMO_CONVERT, TESMO_SOURCE_DIR.
set -uo pipefail
conv="$(realpath "${TESMO_CONVERT:?set TESMO_CONVERT to the tesmo-convert program}")"
src="${TESMO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
work="$(mktemp -d /tmp/tesmo-convert-cli-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# No display and no window system: the converter must not need one.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

passed=0 failed=0
ok() { passed=$((passed + 1)); }
bad() { failed=$((failed + 1)); echo "FAIL: $*" >&2; }
# run EXPECTED_STATUS args...: runs the converter, keeps stdout/stderr in out/err.
run() {
  local want="$1"; shift
  "$conv" "$@" >out 2>err </dev/null
  local got=$?
  if [ "$got" -eq "$want" ]; then ok; else bad "status $got, wanted $want: $* ($(cat err))"; fi
}
has() { # has FILE TEXT
  if grep -qF -- "$2" "$1"; then ok; else bad "$1 lacks '$2': $(cat "$1")"; fi
}

/usr/bin/python3 "$src/bench/peers/make_pictures.py" pics --small || { echo "no pictures" >&2; exit 1; }

# ---- usage errors: status 2, a reason, nothing written ----
while IFS='|' read -r args reason; do
  # shellcheck disable=SC2086
  run 2 $args
  has err "$reason"
  has err "Try 'tesmo-convert --help'"
done <<'CASES'
|no picture given
pics/dot.png|say where to write
pics/dot.png pics/strip.png -o x.ico|-o takes one picture
pics/dot.png -o x.ico -d outdir|cannot be used together
pics/dot.png -o x.ico --background red|not of the form #RRGGBB
pics/dot.png -o x.ico --flip d|--flip takes h or v
pics/dot.png -o x.ico --sharpen|unknown option --sharpen
pics/dot.png -o|needs a file name
CASES
[ ! -e x.ico ] && [ ! -e outdir ] && ok || bad "a usage error wrote something"

run 0 --version
if [ "$(cat out)" = "tesmo-convert 24.0" ]; then ok; else bad "version: $(cat out)"; fi
run 0 --help
has out "Usage: tesmo-convert"
has out "--halftone"

# ---- one picture ----
run 0 pics/photo.jpg -o photo.ico
[ "$(stat -c %s photo.ico)" = 4286 ] && ok || bad "photo.ico is not 4,286 bytes"
[ ! -s err ] && ok || bad "a good conversion printed: $(cat err)"
cp photo.ico before.ico
run 1 pics/alpha.png -o photo.ico
has err "photo.ico already exists (use --force to replace it)"
cmp -s photo.ico before.ico && ok || bad "photo.ico changed without --force"
run 0 --force pics/alpha.png -o photo.ico
cmp -s photo.ico before.ico && bad "--force did not replace photo.ico" || ok
ls -A | grep -q '^\.' && bad "a temporary file was left: $(ls -A)" || ok

# ---- good and bad pictures together ----
printf 'junk' > broken.png
cp pics/dot.png renamed.jpg
run 1 pics/dot.png missing.gif broken.png pics/clip.gif renamed.jpg pics/multi.ico -d mixed
has err "tesmo-convert: missing.gif: no such file"
has err "tesmo-convert: broken.png: not a PNG picture"
has err "tesmo-convert: renamed.jpg: is a PNG picture, but its name does not end in .png"
[ "$(wc -l < err)" -eq 3 ] && ok || bad "expected three messages: $(cat err)"
for n in dot clip multi; do [ -s "mixed/$n.ico" ] && ok || bad "mixed/$n.ico missing"; done
[ ! -e mixed/missing.ico ] && [ ! -e mixed/broken.ico ] && ok || bad "a failed picture left an icon"

# ---- names reach the terminal escaped ----
# A missing picture whose name sets the terminal's title and forges a second
# line, a good one whose name clears the screen, and an unknown option
# holding an escape: no escape byte and no extra line reaches either stream.
evil_missing="$(printf 'gone\033]0;owned\007\ntesmo-convert: forged.gif')"
evil_good="$(printf 'clear\033[2J\033[H.png')"
cp pics/dot.png "$evil_good"
run 1 -v "$evil_missing" "$evil_good" -d escaped
has err 'gone\x1b]0;owned\x07\x0atesmo-convert: forged.gif: no such file'
has out 'clear\x1b[2J\x1b[H.png -> escaped/clear\x1b[2J\x1b[H.ico'
[ "$(wc -l < err)" -eq 1 ] && [ "$(wc -l < out)" -eq 1 ] && ok || bad "extra lines: $(cat -v err out)"
no_escape() { LC_ALL=C grep -q "$(printf '\033')" err out && bad "an escape byte reached the terminal: $(cat -v err out)" || ok; }
no_escape
run 2 "$(printf -- '--\033[31mred')" pics/dot.png -o x.ico
has err 'unknown option --\x1b[31mred'
no_escape

# ---- batch equals single conversions, on both stretchings ----
for mode in --halftone --plain; do
  rm -rf batch single; mkdir single
  run 0 "$mode" --rotate --flip h -j 2 pics/* -d batch
  for p in pics/*; do
    n="$(basename "${p%.*}")"
    "$conv" "$mode" --rotate --flip h "$p" -o "single/$n.ico" || bad "single $p"
    cmp -s "batch/$n.ico" "single/$n.ico" && ok || bad "$mode batch/$n.ico differs from single"
  done
done
"$conv" --plain pics/alpha.png -o plain-alpha.ico
cmp -s batch/alpha.ico plain-alpha.ico && bad "--rotate --flip h changed nothing" || ok

# ---- places that cannot be written ----
run 1 pics/dot.png pics/clip.gif -d /proc/self/icons
has err "cannot make the folder /proc/self/icons"
run 1 pics/dot.png -o /proc/self/dot.ico
has err "tesmo-convert: pics/dot.png: cannot write /proc/self/dot.ico: "
if [ "$(id -u)" -ne 0 ]; then
  mkdir locked && chmod 555 locked
  run 1 pics/dot.png pics/clip.gif -d locked
  has err "Permission denied"
  [ "$(grep -c 'cannot write' err)" -eq 2 ] && ok || bad "each picture should fail: $(cat err)"
fi

# ---- the umask decides the icons' mode, on every worker ----
# Many pictures on eight workers under umask 022: every icon 0644, none 0666
# (the umask is never changed, not even for a moment).
mkdir -p manypics
for i in $(seq 1 300); do ln -s ../pics/dot.png "manypics/p$i.png"; done
(umask 022 && "$conv" -j 8 manypics/*.png -d modes >out 2>err) && ok || bad "-j 8 batch: $(cat err)"
modes="$(stat -c %a modes/*.ico | sort | uniq -c | tr -s ' ')"
[ "$modes" = " 300 644" ] && ok || bad "modes under umask 022: $modes"
(umask 077 && "$conv" pics/dot.png -o private.ico) && ok || bad "umask 077 conversion"
[ "$(stat -c %a private.ico)" = 600 ] && ok || bad "umask 077 gave $(stat -c %a private.ico)"

# ---- special files are never replaced, --force or not ----
mkfifo fifo.ico
ln -s fifo.ico link-to-fifo.ico
for target in fifo.ico link-to-fifo.ico; do
  run 1 --force pics/dot.png -o "$target"
  has err "cannot write $target: it is a device, fifo or socket, not a regular file"
done
[ -p fifo.ico ] && [ -L link-to-fifo.ico ] && ok || bad "a special file was replaced"
# A symbolic link to a regular file: the file it names gets the icon.
printf 'old' > real.ico
ln -s real.ico link.ico
run 0 --force pics/dot.png -o link.ico
[ -L link.ico ] && [ "$(stat -c %s real.ico)" = 4286 ] && ok || bad "the link to a file was not followed"
ls -A | grep -q '^\.' && bad "a temporary file was left: $(ls -A)" || ok

# ---- read back independently: Pillow's colour planes and the mask bits ----
# A red square on the start background: red stays opaque red, blue becomes transparent.
/usr/bin/python3 - <<'PY' || bad "making the two-colour picture"
from PIL import Image, ImageDraw
im = Image.new("RGB", (64, 64), (0, 0x63, 0xB1))
ImageDraw.Draw(im).rectangle((16, 16, 47, 47), fill=(255, 0, 0))
im.save("two.png")
PY
run 0 two.png -o two.ico
run 0 --background '#FF0000' two.png -o two-red.ico
/usr/bin/python3 - <<'PY' && ok || bad "the icons do not read back as drawn"
import struct
from PIL import Image

def check(path, transparent_colour):
    data = open(path, "rb").read()
    assert len(data) == 4286, len(data)
    im = Image.open(path)
    assert im.size == (32, 32), im.size
    rgb = im.convert("RGBA")
    mask = data[4158:]
    for y in range(32):
        for x in range(32):
            inside = 8 <= x < 24 and 8 <= y < 24
            colour = (255, 0, 0) if inside else (0, 0x63, 0xB1)
            row = 31 - y  # rows are stored bottom up
            bit = (mask[row * 4 + x // 8] >> (7 - x % 8)) & 1
            want_transparent = colour == transparent_colour
            assert bit == want_transparent, (path, x, y, bit)
            r, g, b, _ = rgb.getpixel((x, y))
            assert (r, g, b) == ((0, 0, 0) if want_transparent else colour), (path, x, y, r, g, b)

check("two.ico", (0, 0x63, 0xB1))
check("two-red.ico", (255, 0, 0))
PY

# ---- the progress bar: on a terminal with many pictures, never otherwise ----
for i in 1 2 3 4 5 6; do cp pics/dot.png "many$i.png"; done
if command -v script >/dev/null; then
  script -qec "'$conv' many*.png -d bar" /dev/null > tty.txt 2>&1
  grep -q '\[#*\.*\]  [0-9]*/6' tty.txt && ok || bad "no progress bar on a terminal: $(cat -v tty.txt)"
  grep -qF '6/6' tty.txt && ok || bad "the bar never reached 6/6: $(cat -v tty.txt)"
fi
run 0 --force many*.png -d bar
[ ! -s err ] && ok || bad "a bar (or anything) off a terminal: $(cat -v err)"

# ---- no GUI library: the converter decodes every format itself ----
# Neither linked directly nor pulled in by another library.
gui_libs='libQt6(Gui|Widgets|OpenGL|XcbQpa|WaylandClient)|libX11|libxcb|libGL|libEGL|libfontconfig|libfreetype'
if readelf -d "$conv" | grep NEEDED | grep -Eq "$gui_libs"; then
  bad "tesmo-convert links a GUI library: $(readelf -d "$conv" | grep NEEDED | tr -s ' ')"
else ok; fi
if ldd "$conv" | grep -Eq "$gui_libs"; then
  bad "tesmo-convert loads a GUI library: $(ldd "$conv" | grep -E "$gui_libs" | tr -s ' \t' ' ')"
else ok; fi

echo "convert cli: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
