#!/usr/bin/env bash
# `cmake --install` into a scratch prefix gives a desktop what it needs; the
# validators accept the desktop entry, the AppStream metadata and the Debian
# package; the installed programs answer --help and --version (one version,
# the package's) on the terminal; the manual pages render, keep their whatis
# text and name only installed files; the program keeps its data folder named
# after its own folder, and "Open with" (the desktop entry's Exec line with %f)
# imports the picture.
#
# The checkers come from scripts/setup.sh; without them the test is skipped
# (a failure in CI). With CI=true or TESMO_E2E_DPKG=1, and as root, the package
# is also installed with dpkg -i, started from /usr/bin, and removed again.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
: "${TESMO_BUILD_DIR:?}" "${TESMO_SOURCE_DIR:?}"

for tool in desktop-file-validate appstreamcli lintian dpkg-shlibdeps cpack man lexgrog; do
  command -v "$tool" >/dev/null || skip "$tool is missing (run scripts/setup.sh)"
done

prefix="$E2E_TMP/prefix"
cmake --install "$TESMO_BUILD_DIR" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  { cat "$E2E_TMP/install.log" >&2; fail "cmake --install"; }

# --- Layout ----------------------------------------------------------------
# Everything installed, as paths relative to the prefix; nothing unexpected.
allowed='^(bin/tesmo|bin/tesmo-convert|libexec/tesmo/(tesmo|tesmo-convert|drumo\.htm|img)|share/tesmo/drumo\.htm|share/tesmo/img/[a-z0-9_]+\.png|share/applications/tesmo\.desktop|share/icons/hicolor/[0-9]+x[0-9]+/apps/tesmo\.png|share/metainfo/[A-Za-z0-9_.]+\.metainfo\.xml|share/man/man1/tesmo(-convert)?\.1\.gz|share/doc/tesmo/(copyright|changelog\.gz)|share/lintian/overrides/tesmo)$'
stray="$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | grep -Ev "$allowed" || true)"
[ -z "$stray" ] || fail "unexpected files installed: $stray"

# The link in bin is relative, so the tree can move, and it leads to a program
# in a folder named tesmo (the link mode names its data folder after it).
for prog in tesmo tesmo-convert; do
  [ -L "$prefix/bin/$prog" ] || fail "bin/$prog is not a link"
  [ "$(readlink "$prefix/bin/$prog")" = "../libexec/tesmo/$prog" ] ||
    fail "bin/$prog points to $(readlink "$prefix/bin/$prog")"
  [ -x "$prefix/libexec/tesmo/$prog" ] && [ ! -L "$prefix/libexec/tesmo/$prog" ] ||
    fail "libexec/tesmo/$prog is not the program"
done
program_dir="$(dirname "$(readlink -f "$prefix/bin/tesmo")")"
[ "$(basename "$program_dir")" = tesmo ] || fail "program folder $program_dir"

# The help page where the help command looks (beside the program) with every
# picture it shows.
[ -f "$program_dir/drumo.htm" ] || fail "no drumo.htm beside the program"
cmp -s "$program_dir/drumo.htm" "$TESMO_SOURCE_DIR/resources/help/drumo.htm" ||
  fail "installed drumo.htm differs from the source"
pictures="$(grep -o 'src="[^"]*"' "$program_dir/drumo.htm" | sed 's/^src="//; s/"$//' | sort -u)"
[ -n "$pictures" ] || fail "the help page shows no pictures"
for pic in $pictures; do
  [ -f "$program_dir/$pic" ] || fail "help picture $pic missing beside the program"
done

# Icons: each size in its own folder, and really of that size.
for size in 16 22 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tesmo.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  got="$("$PY" -c 'import sys; from PIL import Image; print("%dx%d" % Image.open(sys.argv[1]).size)' "$icon")"
  [ "$got" = "${size}x${size}" ] || fail "${size}x${size} icon is $got"
done

# The desktop entry: what the menu and "Open with" read.
desktop="$prefix/share/applications/tesmo.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
entry() { grep -m1 "^$1=" "$desktop" | cut -d= -f2-; }
while IFS='|' read -r key want; do
  [ "$(entry "$key")" = "$want" ] || fail "desktop $key is '$(entry "$key")', want '$want'"
done <<'EOF'
Type|Application
Name|Tesmo
Exec|tesmo %f
Icon|tesmo
Categories|Graphics;2DGraphics;RasterGraphics;
MimeType|image/png;image/jpeg;image/gif;image/bmp;image/x-icon;image/vnd.microsoft.icon;
EOF
[ -n "$(entry 'Comment')" ] || fail "no English comment"
grep -q '^Comment\[ja\]=.*アイコン' "$desktop" || fail "no Japanese comment"

# AppStream: the file is named after its id, launches this desktop entry,
# shows a screenshot, and passes the validator (offline: its addresses are
# not fetched).
metainfo="$(ls "$prefix"/share/metainfo/*.metainfo.xml)"
id="$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")"
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "metainfo file name vs id $id"
grep -q '<launchable type="desktop-id">tesmo.desktop</launchable>' "$metainfo" ||
  fail "metainfo launches no tesmo.desktop"
grep -q '<image[^>]*>https://[^<]*\.png</image>' "$metainfo" || fail "metainfo has no screenshot"
appstreamcli validate --no-net --pedantic "$metainfo" >"$E2E_TMP/as.log" 2>&1 ||
  { cat "$E2E_TMP/as.log" >&2; fail "appstreamcli validate"; }
appstreamcli validate-tree --no-net "$prefix" >"$E2E_TMP/astree.log" 2>&1 ||
  { cat "$E2E_TMP/astree.log" >&2; fail "appstreamcli validate-tree"; }

# --- The program on the terminal --------------------------------------------
# Exactly these two single words answer without a window, so no display needed.
installed="$prefix/bin/tesmo"
# Both programs give the one version string the release (and the package) has.
release="$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo")"
echo "$release" | grep -Eq '^[0-9]+\.[0-9]+$' || fail "release version '$release'"
version_line="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$installed" --version)" ||
  fail "--version failed"
[ "$version_line" = "Tesmo $release" ] || fail "--version printed '$version_line', want 'Tesmo $release'"
convert_version="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/tesmo-convert" --version)"
[ "$convert_version" = "tesmo-convert $release" ] ||
  fail "tesmo-convert --version printed '$convert_version', want 'tesmo-convert $release'"
help_text="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$installed" --help)" ||
  fail "--help failed"
echo "$help_text" | grep -q '^Usage: tesmo' || fail "--help printed '$help_text'"

# --- The manual pages --------------------------------------------------------
# A page as man renders it, wide enough that no path is broken across lines.
render_man() { LC_ALL=C.UTF-8 MANWIDTH=1000 man -l "$1"; }
# Checks the installed page $1 of the tree under $2 whose paths begin with $3:
# man renders it, its NAME line survives as the whatis text $4 (mandb keeps
# only plain characters there), and every file it names exists.
check_man_page() {
  local page="$1" tree="$2" named_prefix="$3" whatis="$4" text path
  text="$(render_man "$page" 2>"$E2E_TMP/man.err")" || { cat "$E2E_TMP/man.err" >&2; fail "man -l $page"; }
  [ ! -s "$E2E_TMP/man.err" ] || { cat "$E2E_TMP/man.err" >&2; fail "man -l $page complains"; }
  [ "$(LC_ALL=C.UTF-8 lexgrog "$page" | sed 's/^[^:]*: //')" = "\"$whatis\"" ] ||
    fail "lexgrog $page: $(lexgrog "$page"), want \"$whatis\""
  for path in $(echo "$text" | grep -o "$named_prefix/[^ ]*" | sed 's/[.,]$//' | sort -u); do
    [ -e "$tree${path#"$named_prefix"}" ] || fail "$page names $path, which is not installed"
  done
}
check_man_page "$prefix/share/man/man1/tesmo.1.gz" "$prefix" "$prefix" \
  "tesmo - editor for 32x32 icons"
check_man_page "$prefix/share/man/man1/tesmo-convert.1.gz" "$prefix" "$prefix" \
  "tesmo-convert - turns pictures (ICO, BMP, JPEG, GIF, PNG) into 32x32 icons"
# The page names the help page where the help button opens it, and its data.
render_man "$prefix/share/man/man1/tesmo.1.gz" 2>/dev/null | grep -qF "$prefix/libexec/tesmo/drumo.htm" ||
  fail "the manual page does not name the help page beside the program"
render_man "$prefix/share/man/man1/tesmo.1.gz" 2>/dev/null | grep -qF "$prefix/share/tesmo/drumo.htm" ||
  fail "the manual page does not name the help page's own place"

# --- Installed program under X: data folder and "Open with" ------------------

start_xvfb 1024x768

# "Open with Tesmo" on a picture whose folder and name hold spaces: the Exec
# line with %f replaced by the path, as a desktop launcher runs it.
mkdir -p "$E2E_TMP/my pictures"
picture="$E2E_TMP/my pictures/red square.png"
"$PY" -c 'import sys; from PIL import Image; Image.new("RGB", (64, 64), (255, 0, 0)).save(sys.argv[1])' "$picture"
read -r -a exec_words <<<"$(entry Exec)"
argv=()
for w in "${exec_words[@]}"; do
  if [ "$w" = "%f" ]; then argv+=("$picture"); else argv+=("$w"); fi
done
TESMO_BIN="$(PATH="$prefix/bin:$PATH" command -v "${argv[0]}")"
[ "$TESMO_BIN" = "$installed" ] || fail "Exec runs $TESMO_BIN, not the installed program"
start_tesmo "${argv[@]:1}"
# The import first asks how to scale; Return takes the default (smooth).
answer_dialog "画像読込" Return
find_window "red square.png - Tesmo[purlo softZelvo]"
pointer_to 5 300
shot="$E2E_TMP/open-with.png"
screenshot "$shot"
expect_pixel "$shot" $((CANVAS_X + 5)) $((CANVAS_Y + 5)) ff0000   # a canvas cell
expect_pixel "$shot" 640 216 ff0000                     # the actual-size view
# The data folder is named after the program's folder, not "bin".
[ -d "$XDG_DATA_HOME/tesmo" ] || fail "no data folder $XDG_DATA_HOME/tesmo"
[ ! -e "$XDG_DATA_HOME/bin" ] || fail "data folder named after bin"
kill "$TESMO_PID"; wait "$TESMO_PID" 2>/dev/null || true

# Only the exact single words are options: with one more word the text is a
# (missing) picture path, ignored, and the window opens as usual.
start_tesmo --version extra
find_window "無題 - Tesmo[purlo softZelvo]"
kill "$TESMO_PID"; wait "$TESMO_PID" 2>/dev/null || true

# --- The Debian package -------------------------------------------------------
cpack --config "$TESMO_BUILD_DIR/CPackConfig.cmake" -G DEB -B "$E2E_TMP/package" \
  >"$E2E_TMP/cpack.log" 2>&1 || { cat "$E2E_TMP/cpack.log" >&2; fail "cpack"; }
deb="$(ls "$E2E_TMP"/package/tesmo_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
# The dependencies come from dpkg-shlibdeps: the Qt libraries the program links.
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
  echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" || fail "Depends lacks $lib: $depends"
done
lintian --fail-on error,warning "$deb" >"$E2E_TMP/lintian.log" 2>&1 ||
  { cat "$E2E_TMP/lintian.log" >&2; fail "lintian"; }
# Every dependency can be met on this Debian system.
apt-get install --simulate --no-install-recommends "$deb" >"$E2E_TMP/apt.log" 2>&1 ||
  { cat "$E2E_TMP/apt.log" >&2; fail "the package's dependencies cannot be met"; }
# The packaged program, unpacked, starts and answers.
dpkg-deb -x "$deb" "$E2E_TMP/root"
[ "$(readlink "$E2E_TMP/root/usr/bin/tesmo")" = "../libexec/tesmo/tesmo" ] || fail "package layout"
[ "$(dpkg-deb -f "$deb" Version)" = "$release" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
# The packaged page names the paths under /usr, where the package puts them.
check_man_page "$E2E_TMP/root/usr/share/man/man1/tesmo.1.gz" "$E2E_TMP/root/usr" /usr \
  "tesmo - editor for 32x32 icons"
render_man "$E2E_TMP/root/usr/share/man/man1/tesmo.1.gz" 2>/dev/null | grep -qF /usr/libexec/tesmo/drumo.htm ||
  fail "the packaged manual page does not name /usr/libexec/tesmo/drumo.htm"
[ "$(env -u DISPLAY QT_QPA_PLATFORM= "$E2E_TMP/root/usr/bin/tesmo" --version)" = "$version_line" ] ||
  fail "packaged --version"
TESMO_BIN="$E2E_TMP/root/usr/bin/tesmo"
start_tesmo
find_window "無題 - Tesmo[purlo softZelvo]"
kill "$TESMO_PID"; wait "$TESMO_PID" 2>/dev/null || true

if [ "$(id -u)" = 0 ] && { [ "${CI:-}" = true ] || [ "${TESMO_E2E_DPKG:-}" = 1 ]; }; then
  if dpkg-query -W tesmo >/dev/null 2>&1; then
    fail "a tesmo package is installed already; not replacing it"
  fi
  dpkg -i "$deb" >"$E2E_TMP/dpkg.log" 2>&1 || { cat "$E2E_TMP/dpkg.log" >&2; fail "dpkg -i"; }
  trap 'dpkg -r tesmo >/dev/null 2>&1 || true; e2e_cleanup' EXIT
  [ "$(env -u DISPLAY QT_QPA_PLATFORM= /usr/bin/tesmo --version)" = "$version_line" ] ||
    fail "installed --version"
  TESMO_BIN=/usr/bin/tesmo
  start_tesmo
  find_window "無題 - Tesmo[purlo softZelvo]"
  kill "$TESMO_PID"; wait "$TESMO_PID" 2>/dev/null || true
  dpkg -r tesmo >"$E2E_TMP/dpkg.log" 2>&1 || { cat "$E2E_TMP/dpkg.log" >&2; fail "dpkg -r"; }
  [ ! -e /usr/bin/tesmo ] && [ ! -e /usr/libexec/tesmo ] || fail "dpkg -r left files behind"
fi
echo "ok"
