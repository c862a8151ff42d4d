#!/usr/bin/env bash
# Checks that every source under src/ compiles for Windows, with Debian's
# MinGW-w64 cross compiler (the POSIX-threads one, which has std::thread).
# Syntax only: nothing is linked. Sources are found by glob, never listed, so a
# new file is checked the day it is added. Those that use Qt get Qt's headers
# (platform-neutral enough for this; the Linux build's configuration header
# carries attributes MinGW does not know, hence -Wno-attributes); those that
# use libpng, libjpeg or giflib get just those libraries' headers.
# Exits 77 (skipped) when the compiler is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "check_windows_syntax: $cxx not installed; skipped" >&2
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The generated version header, as CMake makes it.
version="$(sed -n 's/^project(Tesmo VERSION \([0-9]*\)\.\([0-9]*\).*/\1 \2/p' "$here/CMakeLists.txt")"
read -r major minor <<<"$version"
mkdir -p "$work/generated/tesmo"
sed -e "s/@PROJECT_VERSION_MAJOR@/$major/g" -e "s/@PROJECT_VERSION_MINOR@/$minor/g" \
  -e "s|@TESMO_HOMEPAGE_URL@|https://example.invalid/|g" \
  "$here/cmake/version.h.in" >"$work/generated/tesmo/version.h"

# Only the image libraries' own headers: the rest of /usr/include is the
# Linux C library's and must not be seen by the cross compiler.
mkdir -p "$work/imagelibs"
for h in /usr/include/libpng16/png.h /usr/include/libpng16/pngconf.h \
  /usr/include/libpng16/pnglibconf.h /usr/include/jpeglib.h /usr/include/jmorecfg.h \
  /usr/include/jerror.h /usr/include/*/jconfig.h /usr/include/gif_lib.h; do
  [ -e "$h" ] && ln -s "$h" "$work/imagelibs/"
done

qt="$(ls -d /usr/include/*-linux-gnu/qt6 2>/dev/null | head -n 1 || true)"
if [ -z "$qt" ]; then
  echo "check_windows_syntax: Qt's headers are not installed" >&2
  exit 1
fi
# Every file gets Qt's include paths: those that use Qt need them, the others
# do not see them.
flags=(-std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror
  -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtGui" -isystem "$qt/QtWidgets"
  -isystem "$qt/QtNetwork" -Wno-attributes
  -I"$here/src" -I"$work/generated" -isystem "$work/imagelibs")

# Sources known not to compile for Windows yet (see that file).
pending_list="$here/tests/windows/syntax_pending.txt"
pending=" "
if [ -e "$pending_list" ]; then
  # An empty list (every source compiles) is the goal, not an error.
  pending+="$(grep -v -E '^[[:space:]]*(#|$)' "$pending_list" | awk '{print $1}' | tr '\n' ' ' || true)"
fi

mapfile -t sources < <(find "$here/src" -name '*.cpp' | sort)
status=0
for src in "${sources[@]}"; do
  name="${src#"$here"/}"
  log="$work/log"
  if "$cxx" -fsyntax-only "${flags[@]}" "$src" 2>"$log"; then
    if [[ "$pending" == *" $name "* ]]; then
      echo "FAIL $name compiles now: remove it from tests/windows/syntax_pending.txt" >&2
      status=1
    else
      echo "ok   $name"
    fi
  elif [[ "$pending" == *" $name "* ]]; then
    echo "pending $name ($(grep -c 'error' "$log") errors; listed in tests/windows/syntax_pending.txt)"
  else
    cat "$log" >&2
    echo "FAIL $name" >&2
    status=1
  fi
done
for name in $pending; do
  if [ ! -e "$here/$name" ]; then
    echo "FAIL $name is gone: remove it from tests/windows/syntax_pending.txt" >&2
    status=1
  fi
done
echo "checked ${#sources[@]} sources"
exit "$status"
