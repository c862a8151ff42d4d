#!/usr/bin/env bash
# Checks that the Windows-only sources (and the Qt-free files with a Windows
# branch) compile for Windows, using Debian's MinGW-w64 cross compiler. Syntax
# only: nothing is linked. Exits 77 (skipped) when the compiler is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++}"
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "check_windows_syntax: $cxx not installed; skipped" >&2
  exit 77
fi
sources=(
  "$here"/src/platform/*_win.cpp
  "$here/src/files/safe_file.cpp"
  "$here/src/files/icon_writer.cpp"
)
status=0
for src in "${sources[@]}"; do
  [ -e "$src" ] || continue
  if "$cxx" -fsyntax-only -std=c++20 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror \
      -I"$here/src" "$src"; then
    echo "ok   ${src#"$here"/}"
  else
    echo "FAIL ${src#"$here"/}" >&2
    status=1
  fi
done
exit "$status"
