#pragma once
// The few file and console services the Qt-free code needs, one set for POSIX
// (file_io_posix.cpp) and one for Win32 (file_io_win.cpp), so that the import,
// the safe replace and the converter carry no system calls of their own.
//
// Paths are std::string throughout: the file name's own bytes on Linux (which
// need not be UTF-8), UTF-8 on Windows, where they are widened here and given
// the long-path prefix, so that no MAX_PATH limit applies.
//
// No Qt here: the converter and the cross-built Windows tests use it alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tesmo {

#ifdef _WIN32
using NativeFile = void*;  // a HANDLE
#else
using NativeFile = int;  // a file descriptor
#endif

// An open file with exactly one owner: closed when the owner goes. Moving hands
// it on; it cannot be copied (Duplicate makes a second, independent one).
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(NativeFile file) : file_(file) {}
  ~FileHandle() { reset(); }
  FileHandle(FileHandle&& other) noexcept : file_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  static NativeFile Invalid() {
#ifdef _WIN32
    return reinterpret_cast<NativeFile>(static_cast<std::intptr_t>(-1));  // INVALID_HANDLE_VALUE
#else
    return -1;
#endif
  }
  bool valid() const {
    return file_ != Invalid();
  }
  explicit operator bool() const {
    return valid();
  }
  NativeFile get() const {
    return file_;
  }
  // Gives up ownership without closing.
  NativeFile release() {
    NativeFile file = file_;
    file_ = Invalid();
    return file;
  }
  // Closes what it holds (if anything) and takes `file`.
  void reset(NativeFile file = Invalid());
  // Closes now and tells whether the system reported the close as done (a
  // write-back error may only show here); the handle is empty afterwards.
  bool Close();

 private:
  NativeFile file_ = Invalid();
};

// What tells one file's contents from another's: the file itself (device and
// inode, or volume and file index), its size and its modification time.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;  // since an arbitrary epoch; compared, never shown
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; false when the system cannot say.
bool IdentityOf(const FileHandle& file, FileIdentity& identity);

enum class OpenError {
  kNone,
  kMissing,     // nothing at that path
  kDenied,      // no permission
  kDirectory,   // a folder
  kNotRegular,  // a fifo, device, socket...
  kTooLarge,    // a regular file over the size limit
  kOther,       // anything else (errno / GetLastError in `systemError`)
};

struct OpenedFile {
  FileHandle handle;
  FileIdentity identity;
  OpenError error = OpenError::kOther;
  int systemError = 0;
};

// Opens a regular file of at most `maxBytes` for reading, never blocking on the
// way: a fifo or device is opened without waiting for a writer or carrier and
// then refused, as is a folder. The handle is not inherited by programs the
// process starts. On failure `handle` is empty and `error` says why.
OpenedFile OpenRegularFile(const std::string& path, std::int64_t maxBytes);

// Reads up to `n` bytes at `offset` without moving any file position, so that
// several readers may share one file. Returns the count read (0 at the end of
// the file), or -1 on a read error. An interrupted read is retried.
std::int64_t ReadAt(const FileHandle& file, void* buffer, std::size_t n, std::int64_t offset);

// A second handle on the same open file, also not inherited by programs the
// process starts; empty on failure.
FileHandle Duplicate(const FileHandle& file);

// What lies at a path (symbolic links followed).
enum class PathKind { kMissing, kRegular, kDirectory, kSpecial, kUnknown };
PathKind KindOfPath(const std::string& path);

// The system's reason for an OpenError, in words ("No such file or directory").
std::string DescribeSystemError(int systemError);
// The code of the last failed system call of this thread (errno, or
// GetLastError on Windows), for DescribeSystemError.
int LastSystemError();

// The arguments the program was started with, without the program's own name,
// each as a path the functions above take: `argv` as given on POSIX; on Windows
// the wide command line split the system's way and turned into UTF-8 (`argv`
// there is in the ANSI code page, which cannot name every file).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Whether the standard error stream is a terminal, and its width in columns
// (`fallback` when it is none or will not say).
bool ErrorStreamIsTerminal();
int TerminalWidth(int fallback = 80);

#ifdef _WIN32
// A UTF-8 string as the wide-character Win32 functions take it (invalid
// bytes become U+FFFD). Empty for an empty string.
std::wstring WideFromUtf8(const std::string& utf8);
// A UTF-8 path as the wide-character Win32 functions take it: absolute, with
// backslashes, and prefixed with \\?\ (\\?\UNC\ for a share) so that paths of
// any length work. Empty for an empty path.
std::wstring WidePath(const std::string& utf8);
// UTF-8 of a wide string (invalid surrogates become U+FFFD).
std::string Utf8FromWide(const std::wstring& wide);
// The user's application-data folder, where Windows keeps what a program
// stores per user and carries along with a roaming profile (CSIDL_APPDATA,
// e.g. C:\Users\A\AppData\Roaming), in UTF-8 without a trailing backslash.
// Empty when the shell cannot say.
std::string AppDataFolder();
#endif

}  // namespace tesmo
