#!/usr/bin/env bash
# Paste's X11 clipboard reader against hostile owners (tests/support/
# x11_clipboard_limits): data past the 16 MiB limit in one piece or in
# pieces, a length announced past it, an owner announcing less than it sends,
# and one that never answers. Runs in its own Xvfb.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
prog="${TESMO_BUILD_DIR:?}/tests/support/x11_clipboard_limits"
[ -x "$prog" ] || fail "no $prog"
start_xvfb
"$prog" || fail "the reader broke a limit (see above)"
echo "ok"
