#!/usr/bin/env bash
# Builds Tesmo's Debian package as Debian builds its own: the release preset
# (CMakePresets.json: no tests, installed under /usr) with the compiler and
# linker flags of dpkg-buildflags in place of the build type's, then
# `cpack -G DEB`, whose dpkg-shlibdeps works out the dependencies. Any build of
# the project is hardened already (cmake/Hardening.cmake); these flags add the
# rest of Debian's (control-flow protection, reproducible paths, format checks).
# Usage: scripts/build-package.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to BUILD_DIR)
# Prints the path of the .deb on its last line. When a step fails, its output
# (the compiler's messages) goes to the standard error; the last step's whole
# output stays in BUILD_DIR/build-package.log.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$1"
out="${2:-$1}"
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

mkdir -p "$build"
log="$(cd "$build" && pwd)/build-package.log"
# Runs a step with its output in the log. On failure that output goes to the
# standard error, but for the build's progress lines, and the script stops.
step() {
  if ! "$@" >"$log" 2>&1; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
    echo "build-package.sh: failed: $* (its whole output: $log)" >&2
    exit 1
  fi
}
step cmake -S "$here" --preset release -B "$build" -DCMAKE_BUILD_TYPE=None \
  "-DCMAKE_CXX_FLAGS=$CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS"
step cmake --build "$build" -j "$(nproc)"
mkdir -p "$out"
step cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out"
ls -1t "$out"/tesmo_*.deb | head -1
