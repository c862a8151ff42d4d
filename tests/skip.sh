# What a check does when it cannot run here: sourced by the end-to-end tests
# (before lib.sh, or through it) and by tests/no_skips_in_ci.sh.
#
# Outside CI a check that lacks a tool is skipped: it says what it lacks and
# exits 77, ctest's skip code. In CI (the CI variable set, as CI services set
# it, to anything but "false" or "0") every check must run, so the same check
# fails instead, naming what is missing.

# Whether this run is a CI run.
in_ci() {
  [ -n "${CI:-}" ] && [ "${CI,,}" != false ] && [ "$CI" != 0 ]
}

# skip WHAT_IS_MISSING: ends the check, skipped (77) or, in CI, failed (1).
skip() {
  if in_ci; then
    echo "FAIL: cannot run in CI, where every check must: $*" >&2
    exit 1
  fi
  echo "SKIP: $*" >&2
  exit 77
}
