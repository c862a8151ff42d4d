#!/usr/bin/env bash
# Builds what a Windows build of Tesmo links and ships, with Debian's MinGW-w64
# from Debian's own source packages: Qt (Core, Gui, Widgets, the Windows
# platform plug-in and the Vista style, as shared DLLs, so that the LGPL's
# relinking terms are simply met) and static zlib, libpng, libjpeg-turbo and
# giflib.
#
# The result goes into a cache folder outside the clone, named after this
# script's content and the toolchain file, and is built only once: a later run
# that finds the folder complete prints its path and does nothing else. The
# first run takes most of an hour on two cores.
#
# Usage: scripts/windows-toolchain.sh          prints the toolchain's folder
#        TESMO_WINDOWS_CACHE=DIR ...           puts the cache under DIR
#
# Debian's apt is never touched: the sources are fetched with a private apt
# configuration whose only list is the system's own Debian sources, read at
# run time, with Types: deb-src.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
toolchain_file="$here/cmake/mingw-w64.cmake"
key="$(cat "$0" "$toolchain_file" | sha256sum | cut -c1-16)"
cache_root="${TESMO_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tesmo}"
prefix="$cache_root/windows-$key"

if [ -e "$prefix/complete" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "windows-toolchain: $*" >&2; }
jobs="$(nproc)"
start=$SECONDS

bash "$here/scripts/install-packages.sh" windows-toolchain \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix cmake ninja-build perl \
  dpkg-dev qt6-base-dev qt6-base-dev-tools

mkdir -p "$cache_root"
work="$cache_root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
log "building into $prefix (work folder $work)"

# --- Sources, through a private apt ------------------------------------------
apt_dir="$work/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
# deb822 files: each stanza signed by Debian's archive key, made deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  awk -v RS= -v ORS='\n\n' '/debian-archive-keyring/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
    "$f" >>"$apt_dir/sources.list.d/debian.sources"
done
# One-line lists: the "deb" lines of this release, made deb-src.
if [ -e /etc/apt/sources.list ]; then
  awk -v c="$codename" '$1 == "deb" && c != "" && $0 ~ c { $1 = "deb-src"; print }' \
    /etc/apt/sources.list >"$apt_dir/sources.list"
else
  : >"$apt_dir/sources.list"
fi
if ! grep -q deb-src "$apt_dir/sources.list" "$apt_dir/sources.list.d/debian.sources" 2>/dev/null; then
  log "no Debian source of this system's apt to fetch source packages from"
  exit 1
fi
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::State::status=/var/lib/dpkg/status"
  -o "APT::Sandbox::User=$(id -un)"
  -o "Debug::NoLocking=1"
)
log "fetching the source lists"
apt-get "${apt_opts[@]}" update -qq
src="$work/src"
mkdir -p "$src"
# The Qt source must match the host tools (moc, rcc, uic) it is built with.
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
log "fetching qt6-base $qt_version, zlib, libpng1.6, libjpeg-turbo, giflib"
# Each package at its newest version; where a mirror lacks that one's sources
# (security updates are not always mirrored as sources), the release's own.
fetch() {
  (cd "$src" && apt-get "${apt_opts[@]}" source -qq "$1" >/dev/null 2>"$work/fetch.log") ||
    (cd "$src" && apt-get "${apt_opts[@]}" source -qq "$2" >/dev/null) ||
    { cat "$work/fetch.log" >&2; exit 1; }
}
fetch "qt6-base=$qt_version" "qt6-base=$qt_version"
for package in zlib libpng1.6 libjpeg-turbo giflib; do
  fetch "$package" "$package/$codename"
done
srcdir() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -n 1; }

cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix/deps" -DCMAKE_PREFIX_PATH="$prefix/deps")

# --- zlib, libpng, libjpeg-turbo: static, with their own CMake files -----------
log "building zlib"
cmake -S "$(srcdir 'zlib-*')" -B "$work/zlib" "${cmake_cross[@]}" >/dev/null
cmake --build "$work/zlib" -j "$jobs" --target zlibstatic >/dev/null
mkdir -p "$prefix/deps/lib" "$prefix/deps/include"
cp "$work/zlib/libzlibstatic.a" "$prefix/deps/lib/libz.a"
cp "$(srcdir 'zlib-*')/zlib.h" "$work/zlib/zconf.h" "$prefix/deps/include/"

log "building libpng"
cmake -S "$(srcdir 'libpng1.6-*')" -B "$work/libpng" "${cmake_cross[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/deps/include" >/dev/null
cmake --build "$work/libpng" -j "$jobs" >/dev/null
cmake --install "$work/libpng" >/dev/null

log "building libjpeg-turbo"
cmake -S "$(srcdir 'libjpeg-turbo-*')" -B "$work/libjpeg" "${cmake_cross[@]}" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$work/libjpeg" -j "$jobs" >/dev/null
cmake --install "$work/libjpeg" >/dev/null

# giflib ships a Makefile for Unix only; its library is six C files.
log "building giflib"
gif="$(srcdir 'giflib-*')"
mkdir -p "$work/giflib"
for c in dgif_lib egif_lib gifalloc gif_err gif_hash openbsd-reallocarray; do
  x86_64-w64-mingw32-gcc-posix -O2 -std=gnu99 -c "$gif/$c.c" -o "$work/giflib/$c.o"
done
x86_64-w64-mingw32-ar rcs "$prefix/deps/lib/libgif.a" "$work/giflib"/*.o
cp "$gif/gif_lib.h" "$prefix/deps/include/"

# --- Qt ----------------------------------------------------------------------
# Shared, with Qt's bundled third-party code, and only what a widgets program
# needs. The dfsg tarball lacks wintab.h (no tablet events); with Direct2D off,
# QtGui leaves out the DirectWrite font database that the platform plug-in
# still calls unless DirectWrite 3 is off too (GDI fonts then, as before
# Windows 10).
# No install step: the build folder is Qt's install ("non-prefix build"), so
# that only the modules Tesmo needs are built. Its headers forward to the
# sources, which therefore stay in the cache beside it.
qtsrc="$prefix/qt-source"
mv "$(srcdir 'qt6-base-*')" "$qtsrc"
log "configuring Qt"
qt="$prefix/qt"
cmake -S "$qtsrc" -B "$qt" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain_file" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_libb2=OFF \
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
  >"$work/qt-configure.log" 2>&1 || { tail -n 60 "$work/qt-configure.log" >&2; exit 1; }
log "building Qt (most of an hour on two cores)"
cmake --build "$qt" -j "$jobs" --target Core Gui Widgets QWindowsIntegrationPlugin \
  QWindowsVistaStylePlugin EntryPointImplementation >"$work/qt-build.log" 2>&1 ||
  { tail -n 60 "$work/qt-build.log" >&2; exit 1; }
# Object files are not needed to link against the DLLs.
find "$qt" -name '*.obj' -delete

rm -rf "$work"
echo "qt6-base $qt_version; built in $((SECONDS - start)) s" >"$prefix/complete"
log "done in $((SECONDS - start)) s"
echo "$prefix"
