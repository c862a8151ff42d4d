#!/usr/bin/env bash
# Runs a check for ctest: the arguments are its command. A check that
# cannot run here exits 77 (ctest's skip code) after saying what it lacks;
# in CI that is a failure (tests/skip.sh), so a missing tool cannot pass
# for a passed check.
source "$(dirname "$0")/skip.sh"
"$@"
status=$?
if [ "$status" -eq 77 ] && in_ci; then
  echo "FAIL: could not run in CI, where every check must (what it lacks is said above): $*" >&2
  exit 1
fi
exit "$status"
