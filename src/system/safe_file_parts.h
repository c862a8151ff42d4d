#pragma once
// What the two systems' safe replace (safe_file_posix.cpp, safe_file_win.cpp)
// share: how temporaries are named, and when a folder is swept of the
// leftovers of killed saves. Private to this library.

#include <string>

namespace tesmo::safe_file_detail {

// A name already taken this many times in a row means something else is wrong.
inline constexpr int kNameAttempts = 100;

// ".tesmo-" and twelve random letters: not guessable (a folder others can
// write to), and not repeated across the threads of one process or across
// processes started at the same moment.
std::string RandomTemporaryName();

// Whether this save should look for leftovers in `folder`: yes, unless this
// process already looked there moments ago, so that a batch writing thousands
// of icons into one folder does not read that folder thousands of times.
bool TimeToSweep(const std::string& folder);

// Set by UseNamedTemporariesOnly (tests of the fallback).
bool NamedTemporariesOnly();

}  // namespace tesmo::safe_file_detail
