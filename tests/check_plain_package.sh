#!/usr/bin/env bash
# A package built as any builder would build it, with plain CMake and CPack (no
# build type, no compiler or linker flags of the builder's own), is hardened as
# Debian's own packages are: lintian says nothing about it, not even its
# informational hardening remarks, and both programs are position-independent,
# bound at start (BIND_NOW) behind read-only relocations (RELRO), and call the
# stack protector and the checked (fortified) libc functions. The package also
# declares what the program needs that no library link shows.
#
# Usage: tests/check_plain_package.sh SOURCE_DIR BUILD_DIR
# BUILD_DIR is kept, so a second run only rebuilds what changed. Exits 77
# (skipped) when a checker is missing (scripts/setup.sh installs them).
set -euo pipefail
source "$(dirname "$0")/skip.sh"
src="$1"
build="$2"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in cmake cpack lintian readelf dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "$tool is missing (run scripts/setup.sh)"
done

# Nothing of the calling environment may harden the build in CMake's place.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE DEB_BUILD_MAINT_OPTIONS
mkdir -p "$build"
log="$build/check.log"
{
  cmake -S "$src" -B "$build" -DTESMO_BUILD_TESTS=OFF &&
    cmake --build "$build" -j "$(nproc)" &&
    rm -rf "$build/package" &&
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
} >"$log" 2>&1 || { tail -40 "$log" >&2; fail "plain build and cpack"; }
deb="$(ls "$build"/package/tesmo_*.deb)"

# Everything lintian knows, informational tags included.
lintian -I -E --pedantic --fail-on error,warning "$deb" >"$build/lintian.log" 2>&1 ||
  { cat "$build/lintian.log" >&2; fail "lintian"; }
if grep -E '^[A-Z]: tesmo.*hardening' "$build/lintian.log"; then
  fail "lintian has hardening remarks"
fi

root="$build/package/root"
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
for prog in tesmo tesmo-convert; do
  bin="$root/usr/libexec/tesmo/$prog"
  [ -f "$bin" ] || fail "no $prog in the package"
  dynamic="$(LC_ALL=C readelf -dW "$bin")"
  echo "$dynamic" | grep -Eq '\(FLAGS\).*BIND_NOW' || fail "$prog: no BIND_NOW"
  echo "$dynamic" | grep -Eq '\(FLAGS_1\).*NOW' || fail "$prog: no NOW flag"
  echo "$dynamic" | grep -Eq '\(FLAGS_1\).*PIE' || fail "$prog: not position-independent"
  LC_ALL=C readelf -lW "$bin" | grep -q GNU_RELRO || fail "$prog: no RELRO segment"
  LC_ALL=C readelf -hW "$bin" | grep -Eq 'Type:[[:space:]]+DYN' || fail "$prog: not PIE"
  symbols="$(LC_ALL=C readelf --dyn-syms -W "$bin")"
  echo "$symbols" | grep -q '__stack_chk_fail' || fail "$prog: no stack protector"
  echo "$symbols" | grep -Eq '__(printf|fprintf|memcpy|memmove|memset|strcpy|snprintf|vsnprintf|read)_chk' ||
    fail "$prog: no fortified libc call"
done

# What no link shows: a Japanese font and Qt's translations are needed, the
# desktop's opener (help and home page) and the Wayland plugin recommended.
depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
for want in qt6-translations-l10n fonts-ipafont-gothic; do
  echo "$depends" | grep -Eq "(^|[ ,|])$want( |,|$)" || fail "Depends lacks $want: $depends"
done
for want in xdg-utils qt6-wayland; do
  echo "$recommends" | grep -Eq "(^|[ ,])$want( |,|$)" || fail "Recommends lacks $want: $recommends"
done
echo "ok: $(basename "$deb"), lintian silent, both programs hardened"
