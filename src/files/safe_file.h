#pragma once
// Replacing a file without ever leaving it half written: the new contents go to
// a temporary file in the same folder, reach the disk, and only then take the
// target's name in one rename. Whatever fails on the way, the old file keeps
// every byte and the temporary file is removed. No Qt here: the encoder and a
// batch converter use it too.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tesmo {

// Makes `path` hold exactly `bytes`. The target's folder must exist. On
// failure returns false, leaves any existing file at `path` untouched and, when
// `error` is given, sets it to the system's reason (e.g. "No space left on
// device"). A symbolic link at `path` is followed: the file it names is replaced.
bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

// Reads the whole file at `path` into `bytes`. False (with the reason) when it
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::string* error = nullptr);

// Copies `from` to `to`, replacing `to` the same safe way.
bool CopyFileSafely(const std::string& from, const std::string& to, std::string* error = nullptr);

}  // namespace tesmo
