// The file layer on POSIX systems.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "system/file_io.h"

namespace tesmo {

namespace {

// The modification time in nanoseconds. macOS names the stat field st_mtimespec; other systems
// name it st_mtim.
std::int64_t ModifiedNs(const struct stat& st) {
#ifdef __APPLE__
  return static_cast<std::int64_t>(st.st_mtimespec.tv_sec) * 1'000'000'000 +
         st.st_mtimespec.tv_nsec;
#else
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
#endif
}

FileIdentity IdentityFrom(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.file = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.modifiedNs = ModifiedNs(st);
  return id;
}

}  // namespace

void FileHandle::reset(NativeFile file) {
  // A negative value means nothing is held. Resetting to the descriptor already held must not
  // close it, or the handle would keep a closed number.
  if (file_ >= 0 && file_ != file) ::close(file_);
  file_ = file;
}

bool FileHandle::Close() {
  // An empty handle has nothing to close, so the close counts as done.
  if (file_ < 0) return true;
  // On Linux the descriptor is gone even when close reports EINTR: never retry.
  const int result = ::close(release());
  // release() empties the handle before close runs, so the descriptor is never closed twice even
  // on failure. errno is only read when close returned nonzero and set it.
  return result == 0 || errno == EINTR;
}

bool IdentityOf(const FileHandle& file, FileIdentity& identity) {
  struct stat st {};
  // An empty handle is refused before fstat, so -1 is never passed to the system.
  if (!file || ::fstat(file.get(), &st) != 0) return false;
  identity = IdentityFrom(st);
  return true;
}

OpenedFile OpenRegularFile(const std::string& path, std::int64_t maxBytes) {
  OpenedFile opened;
  // Non-blocking, so that opening a fifo returns at once; fstat then refuses it.
  FileHandle fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    opened.systemError = errno;
    // ENOTDIR means some part of the path is not a folder, so nothing can be at the path either.
    // Any other errno is kept only in systemError.
    opened.error = errno == ENOENT || errno == ENOTDIR ? OpenError::kMissing
                   : errno == EACCES || errno == EPERM ? OpenError::kDenied
                                                       : OpenError::kOther;
    return opened;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    opened.systemError = errno;
    // error keeps its default kOther. fd closes the descriptor as the function returns.
    return opened;
  }
  if (S_ISDIR(st.st_mode)) {
    opened.error = OpenError::kDirectory;
    opened.systemError = EISDIR;
    return opened;
  }
  if (!S_ISREG(st.st_mode)) {
    opened.error = OpenError::kNotRegular;
    // No errno belongs to this case, so systemError stays 0.
    return opened;
  }
  // maxBytes is inclusive: a file of exactly maxBytes bytes opens.
  if (st.st_size < 0 || st.st_size > maxBytes) {
    opened.error = OpenError::kTooLarge;
    opened.systemError = EFBIG;
    return opened;
  }
  // Reads from a regular file never wait anyway; clear the flag so that a
  // descriptor handed on behaves like any other.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  opened.identity = IdentityFrom(st);
  opened.handle = std::move(fd);
  opened.error = OpenError::kNone;
  return opened;
}

std::int64_t ReadAt(const FileHandle& file, void* buffer, std::size_t n, std::int64_t offset) {
  for (;;) {
    // pread leaves the shared file offset alone. A short count is returned as is, and the caller
    // reads on.
    const ssize_t got = ::pread(file.get(), buffer, n, static_cast<off_t>(offset));
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

FileHandle Duplicate(const FileHandle& file) {
  if (!file) return {};
  // F_DUPFD_CLOEXEC copies the descriptor and sets close-on-exec in one call. On failure it
  // returns -1, which makes an empty handle.
  return FileHandle(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
}

PathKind KindOfPath(const std::string& path) {
  struct stat st {};
  // stat rather than lstat follows symbolic links. Any error other than a missing entry leaves the
  // kind unknown.
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kUnknown;
  if (S_ISREG(st.st_mode)) return PathKind::kRegular;
  if (S_ISDIR(st.st_mode)) return PathKind::kDirectory;
  return PathKind::kSpecial;
}

int LastSystemError() {
  return errno;
}

std::string DescribeSystemError(int systemError) {
  return std::generic_category().message(systemError);
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // argv[0] is the program's own name and is skipped, so argc 1 gives an empty list.
  if (argc < 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

bool ErrorStreamIsTerminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

int TerminalWidth(int fallback) {
  winsize ws{};
  // A column count of zero means the terminal did not say, so the fallback is used then too.
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return fallback;
}

}  // namespace tesmo

#endif  // !_WIN32
