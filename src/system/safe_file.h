#pragma once
// Replacing a file without ever leaving it half written: the new contents go to
// a temporary file in the same folder, reach the disk, and only then take the
// target's name in one rename. Whatever fails on the way, the old file keeps
// every byte and the temporary file is removed. No Qt here: the encoder and a
// batch converter use it too.
//
// On Linux the temporary has no name at all until just before the rename
// (O_TMPFILE), so a process killed while writing leaves nothing behind. Where
// that is not available, and for the instant between naming and renaming, a
// killed save can leave a ".tesmo-XXXXXXXXXXXX" file; the next save into that
// folder removes such leftovers (a process looks at one folder at most every
// few seconds), never a temporary another save is still writing (each writer
// holds a lock on its own; on Windows it is open and young).
//
// On Windows the old file's security, attributes and creation time pass to the
// new one (ReplaceFileW); paths have no MAX_PATH limit.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tesmo {

// The reason given for a target that exists but is a device, fifo or socket:
// such a target is never replaced by a regular file.
inline constexpr const char* kNotRegularFileReason =
    "it is a device, fifo or socket, not a regular file";

// Makes `path` hold exactly `bytes`. The target's folder must exist. On
// failure returns false, leaves any existing file at `path` untouched and, when
// `error` is given, sets it to the reason (e.g. "No space left on device").
// A symbolic link at `path` is followed: the file it names is replaced, the
// link stays. A new file gets the permissions of the process's umask (0644
// under 022; the umask itself is never changed), a replaced one keeps its
// permissions and, where the process may, its owner.
bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

// Reads the whole file at `path` into `bytes`. False (with the reason) when it
// cannot be opened or read, or is not a regular file.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                   std::string* error = nullptr);

// Copies `from` to `to`, replacing `to` the same safe way.
bool CopyFileSafely(const std::string& from, const std::string& to, std::string* error = nullptr);

namespace safe_file_detail {
// For tests of the fallback: true makes every temporary a named file from the
// start, as on a system without unnamed temporaries.
void UseNamedTemporariesOnly(bool named);
// Whether `name` (without its folder) is the name of a temporary file of ours.
bool IsTemporaryName(const std::string& name);
}  // namespace safe_file_detail

}  // namespace tesmo
