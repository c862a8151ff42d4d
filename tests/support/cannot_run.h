#pragma once
// A test that cannot run here (a tool or a permission it needs is missing)
// is skipped, saying what it lacks; in CI (the CI variable set, as CI
// services set it, to anything but "false" or "0") every check must run, so
// it fails instead, naming the same thing. The shell side is tests/skip.sh.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace tesmo::test {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr || *ci == '\0') return false;
  std::string value(ci);
  for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return value != "false" && value != "0";
}

}  // namespace tesmo::test

// Ends the test: skipped, or failed in CI; `what` says what is missing.
#define TESMO_CANNOT_RUN(what)                                                               \
  do {                                                                                       \
    const std::string tesmo_cannot_run_what = (what);                                        \
    if (::tesmo::test::InCi())                                                               \
      GTEST_FAIL() << "cannot run in CI, where every check must: " << tesmo_cannot_run_what; \
    GTEST_SKIP() << tesmo_cannot_run_what;                                                   \
  } while (false)
