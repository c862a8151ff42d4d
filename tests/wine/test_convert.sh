#!/usr/bin/env bash
# tesmo-convert.exe from the Windows folder under wine against the Linux
# converter: a PNG (with alpha), a JPEG, a BMP, a GIF (transparency) and an
# ICO (four sizes), and odd ones (a 1x1 PNG, a long strip), each turned into
# an icon byte for byte the same as the Linux converter's; the same with the
# other options (plain scaling, a background colour, turns and mirrors); a
# batch into a folder, a Japanese file name among them; and a file that is no
# picture refused the same way by both.
#
# Environment: TESMO_WINDOWS_FOLDER, TESMO_CONVERT_BIN (the Linux converter),
# TESMO_WINE_CONSOLE_PREFIX (a wine prefix without a display), TESMO_SOURCE_DIR.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="${TESMO_SOURCE_DIR:-$(cd "$here/../.." && pwd)}"

source "$here/../skip.sh"
missing() {
  skip "$* missing (scripts/setup.sh installs it)"
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
WINE=""
for candidate in "$(command -v wine64 2>/dev/null || true)" /usr/lib/wine/wine64; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then WINE="$candidate"; break; fi
done
[ -n "$WINE" ] || missing wine64
/usr/bin/python3 -c 'import PIL' 2>/dev/null || missing python3-pil

exe="${TESMO_WINDOWS_FOLDER:?}/tesmo-convert.exe"
linux="${TESMO_CONVERT_BIN:?}"
[ -f "$exe" ] || fail "no $exe"
[ -x "$linux" ] || fail "no Linux converter $linux"
export WINEPREFIX="${TESMO_WINE_CONSOLE_PREFIX:?}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || fail "no wine prefix $WINEPREFIX"
unset DISPLAY WAYLAND_DISPLAY

work="$(mktemp -d /tmp/tesmo-wine-convert.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$src/bench/peers/make_pictures.py" pics --small >/dev/null
cp pics/photo.jpg "pics/写真 1.jpg"
printf 'not a picture\n' >pics/bad.png
pictures=(alpha.png photo.jpg screen.bmp clip.gif multi.ico dot.png strip.png "写真 1.jpg")

winpath() { local p; p="$(realpath -m "$1")"; printf 'Z:%s' "${p//\//\\}"; }
# Arguments reach the Windows program in the Unix locale's encoding.
win_convert() { LC_ALL=C.UTF-8 "$WINE" "$exe" "$@" </dev/null; }

checked=0
# Converts picture $1 with the options after it on both systems and compares.
compare() {
  local picture="$1" name
  shift
  name="$(basename "${picture%.*}")-$checked"
  mkdir -p linux wine
  "$linux" "$@" "pics/$picture" -o "linux/$name.ico" >/dev/null ||
    fail "the Linux converter failed on $picture $*"
  win_convert "$@" "$(winpath "pics/$picture")" -o "$(winpath "wine/$name.ico")" >/dev/null ||
    fail "tesmo-convert.exe failed on $picture $*"
  [ "$(stat -c %s "wine/$name.ico")" = 4286 ] || fail "$picture $*: not 4,286 bytes"
  cmp "linux/$name.ico" "wine/$name.ico" || fail "$picture $*: the icons differ"
  checked=$((checked + 1))
}

for picture in "${pictures[@]}"; do
  compare "$picture"
done
for picture in photo.jpg alpha.png clip.gif; do
  compare "$picture" --plain -b '#FFFFFF' --rotate --flip h
  compare "$picture" --flip v --rotate --rotate
done

# A batch into a folder, one icon a picture, named after it.
# The folder, named in Japanese, is made by the converter.
"$linux" "${pictures[@]/#/pics/}" -d "linux/出力" >/dev/null || fail "the Linux batch failed"
wine_args=()
for picture in "${pictures[@]}"; do wine_args+=("$(winpath "pics/$picture")"); done
win_convert "${wine_args[@]}" -d "$(winpath "wine/出力")" >/dev/null || fail "the batch under wine failed"
[ "$(ls "wine/出力" | wc -l)" -eq "${#pictures[@]}" ] ||
  fail "the batch wrote $(ls "wine/出力" | wc -l) icons: $(ls wine)"
diff -r "linux/出力" "wine/出力" || fail "the batches differ"
[ -f "wine/出力/写真 1.ico" ] || fail "no icon named after 写真 1.jpg"

# An icon that exists is kept without --force, whatever its name: both
# converters say so with status 1, and the file keeps its bytes.
for side in linux wine; do printf 'keep me\n' >"$side/既存 1.ico"; done
status=0
"$linux" "pics/写真 1.jpg" -o "linux/既存 1.ico" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the Linux converter answered $status for an existing icon"
status=0
win_convert "$(winpath "pics/写真 1.jpg")" -o "$(winpath "wine/既存 1.ico")" >/dev/null 2>&1 ||
  status=$?
[ "$status" -eq 1 ] || fail "tesmo-convert.exe answered $status for an existing icon"
[ "$(cat "wine/既存 1.ico")" = "keep me" ] || fail "tesmo-convert.exe replaced an existing icon"
win_convert --force "$(winpath "pics/写真 1.jpg")" -o "$(winpath "wine/既存 1.ico")" >/dev/null ||
  fail "tesmo-convert.exe --force failed"
cmp "wine/既存 1.ico" "wine/出力/写真 1.ico" || fail "--force did not write the icon"

# A file that is no picture: both refuse it with status 1 and write nothing.
status=0
"$linux" pics/bad.png -o linux/bad.ico >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "the Linux converter answered $status for a bad file"
status=0
win_convert "$(winpath pics/bad.png)" -o "$(winpath wine/bad.ico)" >/dev/null 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "tesmo-convert.exe answered $status for a bad file"
[ ! -e wine/bad.ico ] || fail "tesmo-convert.exe wrote an icon for a bad file"

echo "ok: $checked icons and a batch of ${#pictures[@]} the same as the Linux converter's"
