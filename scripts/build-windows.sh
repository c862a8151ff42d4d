#!/usr/bin/env bash
# Builds Tesmo for 64-bit Windows on this Debian machine, with MinGW-w64 and
# the Qt that scripts/windows-toolchain.sh builds (once; later runs find it in
# its cache), and leaves
#
#   OUT/tesmo/                              the folder a Windows user unzips and runs
#   OUT/tesmo-<version>-windows-x64.zip     that folder, zipped
#
# (docs/install.md says what the folder holds). The build folders stay in
# OUT/build, so a second run builds only what changed.
#
# Usage: scripts/build-windows.sh OUT
#        TESMO_BUILD_JOBS=N ...     at most N compilers at once (default: every core)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: scripts/build-windows.sh OUT" >&2
  exit 2
fi
mkdir -p "$1"
out="$(cd "$1" && pwd)"
jobs="${TESMO_BUILD_JOBS:-$(nproc)}"
log() { echo "build-windows: $*" >&2; }

# Qt for Windows and the picture libraries: built on the first run only.
prefix="$(bash "$here/scripts/windows-toolchain.sh")"
[ -e "$prefix/complete" ] || { log "the Windows toolchain in $prefix is not complete"; exit 1; }

build="$out/build"
mkdir -p "$build"
generator=(-G Ninja)
command -v ninja >/dev/null 2>&1 || generator=()

# The window's pictures are decoded at build time by a program that runs here,
# so it is built with this machine's Qt.
log "building the build machine's tools"
cmake -S "$here/cmake/host-tools" -B "$build/host" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DTESMO_WERROR=ON >"$build/host-configure.log" 2>&1 ||
  { cat "$build/host-configure.log" >&2; exit 1; }
cmake --build "$build/host" -j "$jobs" >"$build/host-build.log" 2>&1 ||
  { cat "$build/host-build.log" >&2; exit 1; }

# The project's toolchain file, plus the cache's Qt and libraries as places
# where packages and libraries for Windows may be found.
toolchain="$build/toolchain.cmake"
cat >"$toolchain.new" <<EOF
# Made by scripts/build-windows.sh.
include("$here/cmake/mingw-w64.cmake")
list(APPEND CMAKE_FIND_ROOT_PATH "$prefix/qt" "$prefix/deps")
EOF
# Unchanged content keeps its time stamp, so nothing is configured anew.
if cmp -s "$toolchain.new" "$toolchain"; then rm "$toolchain.new"; else mv "$toolchain.new" "$toolchain"; fi

log "configuring the Windows build"
cmake -S "$here" -B "$build/windows" "${generator[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix/qt;$prefix/deps" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTESMO_BUILD_TESTS=OFF -DTESMO_WERROR=ON \
  -DTESMO_BAKE_PICTURES="$build/host/resources/bake_pictures" \
  >"$build/windows-configure.log" 2>&1 || { cat "$build/windows-configure.log" >&2; exit 1; }
log "building tesmo.exe and tesmo-convert.exe"
cmake --build "$build/windows" -j "$jobs" >"$build/windows-build.log" 2>&1 ||
  { grep -v '^\[' "$build/windows-build.log" | tail -n 80 >&2; exit 1; }

log "making $out/tesmo"
rm -rf "$out/tesmo"
cmake --install "$build/windows" --prefix "$out/tesmo" --strip >"$build/install.log" 2>&1 ||
  { cat "$build/install.log" >&2; exit 1; }

# The zip holds the folder "tesmo" and everything in it, in name order and
# with the release date as every entry's time, so that the same sources give
# the same zip.
cache="$build/windows/CMakeCache.txt"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$cache")"
date="$(sed -n 's/^TESMO_RELEASE_DATE:[A-Z]*=//p' "$cache")"
[ -n "$version" ] || { log "no project version in $cache"; exit 1; }
zip="tesmo-$version-windows-x64.zip"
(
  cd "$out"
  rm -f "$zip"
  find tesmo -type f | LC_ALL=C sort >"$build/zip-files.txt"
  cmake -E tar cf "$zip" --format=zip --mtime="${date:-1980-01-01} 00:00:00" \
    --files-from="$build/zip-files.txt"
)
log "done: $out/tesmo and $out/$zip ($(du -k "$out/$zip" | cut -f1) KiB)"
