#!/usr/bin/env bash
# Prepares what the end-to-end tests of the Windows build share (ctest
# wine.gui_prefix, a fixture), in DIR:
#
#   DIR/locale/ja_JP.UTF-8   a Japanese UTF-8 locale of the tests' own (LOCPATH):
#                            wine runs as a Japanese Windows (code page 932),
#                            file names still reach Linux in UTF-8
#   DIR/prefix               a wine prefix (its own C: drive and registry)
#   DIR/kelvane_standin.exe  the stand-in companion (kelvane_standin.cpp)
#   DIR/ready                written last
#
# Usage: make_prefix.sh DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dir="$(mkdir -p "$1" && cd "$1" && pwd)"

source "$here/../skip.sh"
missing() {
  skip "$* missing (scripts/setup.sh installs it)"
}
WINE=""
for candidate in "$(command -v wine64 2>/dev/null || true)" /usr/lib/wine/wine64; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then WINE="$candidate"; break; fi
done
[ -n "$WINE" ] || missing wine64
WINESERVER="$(dirname "$WINE")/wineserver"
[ -x "$WINESERVER" ] || WINESERVER="$(command -v wineserver || true)"
[ -n "$WINESERVER" ] || missing wineserver
command -v localedef >/dev/null 2>&1 || missing "localedef (libc-bin)"
[ -e /usr/share/i18n/locales/ja_JP ] || missing "the ja_JP locale source (locales)"
CXX=x86_64-w64-mingw32-g++-posix
command -v "$CXX" >/dev/null 2>&1 || missing "$CXX (g++-mingw-w64-x86-64-posix)"

rm -f "$dir/ready"

if [ ! -e "$dir/locale/ja_JP.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$dir/locale"
  localedef -i ja_JP -f UTF-8 "$dir/locale/ja_JP.UTF-8"
fi

# Static, so that it needs none of MinGW's DLLs.
"$CXX" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Wconversion -Werror -municode -static \
  -o "$dir/kelvane_standin.exe" "$here/kelvane_standin.cpp" -lshell32

export WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -e "$WINEPREFIX/.tesmo-ready" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  env LOCPATH="$dir/locale" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 "$WINE" wineboot --init \
    >"$dir/wineboot.log" 2>&1
  # Windows opens .htm files in the user's browser; wine registers that
  # association only with its own HTML engine, which the tests leave out.
  "$WINE" reg add 'HKCR\.htm' /ve /d htmlfile /f >/dev/null 2>&1
  "$WINESERVER" -w
  touch "$WINEPREFIX/.tesmo-ready"
fi
touch "$dir/ready"
echo "wine prefix ready: $WINEPREFIX"
