#!/usr/bin/env bash
# The Windows tests: cross-builds the Qt-free code and its tests with MinGW-w64
# (tests/windows/CMakeLists.txt) and runs them under wine. Called by ctest
# (wine.* tests), one step at a time:
#   run_wine_tests.sh build  DIR         configure and build into DIR
#   run_wine_tests.sh prefix DIR         make the wine prefix DIR/wineprefix
#   run_wine_tests.sh run    DIR NAME    run DIR/NAME.exe under wine
# Exits 77 (skipped) when the cross compiler or wine is not installed; with
# CI=true that fails instead, naming what is missing.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
step="$1"
mkdir -p "$2"
dir="$(cd "$2" && pwd)"

source "$here/tests/skip.sh"
missing() {
  skip "$1 not installed (scripts/setup.sh installs it)"
}
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 ||
  missing "MinGW-w64 (g++-mingw-w64-x86-64-posix)"
wine="$(command -v wine64 || true)"
[ -n "$wine" ] || { [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64; } || true
wineserver="$(command -v wineserver || true)"
[ -n "$wineserver" ] || wineserver=/usr/lib/wine/wineserver
[ -n "$wine" ] || missing wine64

# Wine's own chatter off, its prefix inside the build folder, and no display:
# windows are made with wine's null graphics driver.
export WINEDEBUG=-all
# No .NET or HTML engine in the prefix: nothing here needs them, and asking for
# them would slow the first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="$dir/wineprefix"
unset DISPLAY WAYLAND_DISPLAY

case "$step" in
  build)
    generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    cmake -S "$here/tests/windows" -B "$dir" "${generator[@]}" \
      -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir" -j "$(nproc)"
    ;;
  prefix)
    if [ ! -e "$WINEPREFIX/.tesmo-ready" ]; then
      # The first start of a prefix takes a while (tens of seconds here).
      mkdir -p "$WINEPREFIX"
      "$wine" wineboot --init >/dev/null 2>&1
      "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      "$wineserver" -w
      touch "$WINEPREFIX/.tesmo-ready"
    fi
    echo "wine prefix ready: $WINEPREFIX"
    ;;
  run)
    exe="$dir/$3.exe"
    [ -e "$exe" ] || { echo "run_wine_tests: $exe not built" >&2; exit 1; }
    shift 3
    cd "$dir"
    # Arguments reach the program through wine in the Unix locale's encoding.
    export LC_ALL=C.UTF-8
    # The file tests check that an argument beyond ASCII arrives whole.
    [ "$(basename "$exe")" = files_tests.exe ] && set -- "$@" "tesmo-probe:写真 ü.png"
    "$wine" "$exe" "$@"
    ;;
  *)
    echo "usage: run_wine_tests.sh build|prefix|run DIR [NAME]" >&2
    exit 2
    ;;
esac
