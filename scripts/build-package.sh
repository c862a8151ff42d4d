#!/usr/bin/env bash
# Builds Tesmo's Debian package as Debian builds its own: with the compiler and
# linker flags of dpkg-buildflags, without the tests, then `cpack -G DEB`, whose
# dpkg-shlibdeps works out the dependencies. Any build of the project is
# hardened already (cmake/Hardening.cmake); these flags add the rest of
# Debian's (control-flow protection, reproducible paths, format checks).
# Usage: scripts/build-package.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to BUILD_DIR)
# Prints the path of the .deb on its last line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
out="${2:-$1}"
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DTESMO_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  "-DCMAKE_CXX_FLAGS=$CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
ls -1t "$out"/tesmo_*.deb | head -1
