#include "files/safe_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "platform/file_io.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace tesmo {

namespace {

constexpr char kTemporaryPrefix[] = ".tesmo-";
constexpr std::size_t kTemporaryPrefixLength = sizeof kTemporaryPrefix - 1;
constexpr std::size_t kRandomLength = 12;
// A name already taken this many times in a row means something else is wrong.
constexpr int kNameAttempts = 100;

std::atomic<bool> g_namedOnly{false};

// Names must not be guessable (a folder others can write to) nor repeat across
// the threads of one process or across processes started at the same moment.
std::string RandomName() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string name = kTemporaryPrefix;
  for (std::size_t i = 0; i < kRandomLength; ++i) name += kLetters[pick(generator)];
  return name;
}

// Whether this save should look for leftovers in its folder: yes, unless this
// process already looked there moments ago, so that a batch writing thousands
// of icons into one folder does not read that folder thousands of times.
bool TimeToSweep(const std::string& folder) {
  constexpr auto kInterval = std::chrono::seconds(5);
  static std::mutex mutex;
  static std::map<std::string, std::chrono::steady_clock::time_point> last;
  const auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(mutex);
  auto [it, fresh] = last.emplace(folder, now);
  if (fresh) return true;
  if (now - it->second < kInterval) return false;
  it->second = now;
  return true;
}

}  // namespace

namespace safe_file_detail {

void UseNamedTemporariesOnly(bool named) {
  g_namedOnly = named;
}

bool IsTemporaryName(const std::string& name) {
  if (name.size() < kTemporaryPrefixLength + 6) return false;  // older versions used 6 letters
  if (name.compare(0, kTemporaryPrefixLength, kTemporaryPrefix) != 0) return false;
  for (std::size_t i = kTemporaryPrefixLength; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter) return false;
  }
  return true;
}

}  // namespace safe_file_detail

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
  OpenedFile opened = OpenRegularFile(path, std::numeric_limits<std::int64_t>::max());
  if (!opened.handle) {
    if (error) {
      *error = opened.error == OpenError::kNotRegular ? kNotRegularFileReason
                                                      : DescribeSystemError(opened.systemError);
    }
    return false;
  }
  bytes.clear();
  std::uint8_t buffer[65536];
  for (std::int64_t offset = 0;;) {
    const std::int64_t n = ReadAt(opened.handle, buffer, sizeof buffer, offset);
    if (n < 0) {
#ifdef _WIN32
      const int code = static_cast<int>(GetLastError());
#else
      const int code = errno;
#endif
      if (error) *error = DescribeSystemError(code);
      return false;
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
    offset += n;
  }
  return true;
}

bool CopyFileSafely(const std::string& from, const std::string& to, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(from, bytes, error)) return false;
  return ReplaceFileContents(to, bytes, error);
}

#ifdef _WIN32

namespace {

bool Fail(std::string* error, DWORD code) {
  if (error) *error = DescribeSystemError(static_cast<int>(code));
  return false;
}

std::wstring FolderOf(const std::wstring& path) {
  const auto slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash);
}

// A temporary is written and renamed within moments; one this old was left
// by a save that was killed.
constexpr std::uint64_t kLeftoverAge = 60ull * 10'000'000;  // 100 ns ticks

std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Removes temporaries left by saves that were killed. One still being written
// is young, and open in its writer so that an exclusive open fails: it stays.
void RemoveLeftoverTemporaries(const std::wstring& folder) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = folder + L"\\" + std::wstring(L".tesmo-*");
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!safe_file_detail::IsTemporaryName(Utf8FromWide(found.cFileName))) continue;
    if (Ticks(now) - Ticks(found.ftLastWriteTime) < kLeftoverAge) continue;
    const std::wstring leftover = folder + L"\\" + found.cFileName;
    HANDLE h = CreateFileW(leftover.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool WriteAll(HANDLE h, std::span<const std::uint8_t> bytes, DWORD& code) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 30));
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      code = GetLastError();
      if (code == 0) code = ERROR_WRITE_FAULT;
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  const std::wstring target = WidePath(path);
  if (target.empty()) return Fail(error, ERROR_PATH_NOT_FOUND);
  switch (KindOfPath(path)) {
    case PathKind::kDirectory:
      if (error) *error = "Is a directory";
      return false;
    case PathKind::kSpecial:
      if (error) *error = kNotRegularFileReason;
      return false;
    default:
      break;
  }
  const std::wstring folder = FolderOf(target);
  if (TimeToSweep(Utf8FromWide(folder))) RemoveLeftoverTemporaries(folder);

  // Opened exclusively for writing: a leftover sweep of another process
  // cannot take it while it is written.
  std::wstring temp;
  FileHandle file;
  for (int attempt = 0; attempt < kNameAttempts && !file; ++attempt) {
    std::string name = RandomName();
    temp = folder + L"\\" + std::wstring(name.begin(), name.end());
    file.reset(CreateFileW(temp.c_str(), GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return Fail(error, GetLastError());
  }
  if (!file) return Fail(error, ERROR_FILE_EXISTS);

  DWORD code = 0;
  if (!WriteAll(file.get(), bytes, code) || !FlushFileBuffers(file.get())) {
    if (code == 0) code = GetLastError();
    file.reset();
    DeleteFileW(temp.c_str());
    return Fail(error, code);
  }

  // The replace opens the temporary itself and cannot share it with any
  // handle that reads or writes, so it is closed first.
  if (!file.Close()) {
    code = GetLastError();
    DeleteFileW(temp.c_str());
    return Fail(error, code);
  }

  // An existing target: ReplaceFileW gives the new file the old one's security
  // descriptor, attributes and creation time. A new one: a plain move.
  bool replaced = false;
  if (KindOfPath(path) == PathKind::kRegular) {
    // A target another program holds open without letting it be deleted
    // cannot be replaced; find out before the replace, which would leave a
    // backup file of its own behind on some systems.
    FileHandle probe(CreateFileW(target.c_str(), DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe && GetLastError() != ERROR_FILE_NOT_FOUND) {
      code = GetLastError();
      DeleteFileW(temp.c_str());
      return Fail(error, code);
    }
    probe.reset();
    // The attributes that say how the file is shown pass on here as well, for
    // systems whose replace does not carry them.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
      if (kept != 0) SetFileAttributesW(temp.c_str(), kept | FILE_ATTRIBUTE_ARCHIVE);
    }
    replaced = ReplaceFileW(target.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                            nullptr, nullptr) != FALSE;
    code = replaced ? 0 : GetLastError();
    if (!replaced && code == ERROR_FILE_NOT_FOUND) {
      // The target vanished meanwhile: it is a new file after all.
      replaced = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
    } else if (!replaced && (code == ERROR_INVALID_NAME || code == ERROR_INVALID_PARAMETER ||
                             code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION)) {
      // A file system (or a path) the replace cannot handle, though the
      // target could be opened: an atomic move still keeps the old file whole
      // until the new one takes its name, only not its security descriptor.
      replaced = MoveFileExW(temp.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
  } else {
    replaced = MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  }
  if (!replaced && code == 0) code = GetLastError();
  if (!replaced) {
    DeleteFileW(temp.c_str());
    return Fail(error, code);
  }
  return true;
}

#else  // POSIX

namespace {

bool Fail(std::string* error, int err) {
  if (error) *error = DescribeSystemError(err);
  return false;
}

bool Refuse(std::string* error, const char* reason) {
  if (error) *error = reason;
  return false;
}

// A symbolic link is followed, so that the file it names gets the new bytes
// and the link itself stays.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string resolved(real);
      std::free(real);
      return resolved;
    }
  }
  return path;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes temporaries left by saves that were killed. Every writer holds an
// exclusive lock on its temporary until it has renamed it, and a killed
// writer's lock goes with it: a temporary whose lock can be taken is a
// leftover. File systems without locks keep their leftovers.
void RemoveLeftoverTemporaries(const std::string& folder) {
  FileHandle dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dirFd) return;
  FileHandle listed = Duplicate(dirFd);
  if (!listed) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed.get()), ::closedir);
  if (!dir) return;
  listed.release();  // the DIR owns it now
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (!safe_file_detail::IsTemporaryName(name)) continue;
    FileHandle fd(
        ::openat(dirFd.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat opened {};
    struct stat named {};
    if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;  // still being written
    if (::fstatat(dirFd.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(opened, named))
      ::unlinkat(dirFd.get(), name.c_str(), 0);
  }
}

struct Temporary {
  FileHandle fd;
  std::string path;  // empty while the file has no name
};

// A new named temporary in `folder`, created with mode 0666 so that the kernel
// applies the umask, and locked (see RemoveLeftoverTemporaries).
bool CreateNamedTemporary(const std::string& folder, Temporary& temp, int& err) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = folder + "/" + RandomName();
    FileHandle fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd) {
      if (errno == EEXIST) continue;
      err = errno;
      return false;
    }
    // A sweep of another process may have taken the file between its creation
    // and the lock, and removed it: then start again with another name.
    struct stat opened {};
    struct stat named {};
    if (::flock(fd.get(), LOCK_EX) == 0 && ::fstat(fd.get(), &opened) == 0 &&
        (::lstat(path.c_str(), &named) != 0 || !SameFile(opened, named)))
      continue;
    temp.fd = std::move(fd);
    temp.path = std::move(path);
    return true;
  }
  err = EEXIST;
  return false;
}

// An unnamed temporary in `folder` where the system has them; false (and
// nothing made) otherwise, or when a real error should rather be reported by
// the named way.
bool CreateUnnamedTemporary(const std::string& folder, Temporary& temp) {
#ifdef O_TMPFILE
  if (g_namedOnly) return false;
  FileHandle fd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  if (!fd) return false;
  // Locked before it has a name, so no sweep can ever take it.
  (void)::flock(fd.get(), LOCK_EX);
  temp.fd = std::move(fd);
  temp.path.clear();
  return true;
#else
  (void)folder;
  (void)temp;
  return false;
#endif
}

// Gives an unnamed temporary a name in `folder`. Linking by the descriptor
// itself needs a privilege; the /proc link of the descriptor does not.
bool NameTemporary(const std::string& folder, Temporary& temp) {
#ifdef O_TMPFILE
  const std::string self = "/proc/self/fd/" + std::to_string(temp.fd.get());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    std::string path = folder + "/" + RandomName();
    if (::linkat(temp.fd.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) != 0 &&
        (errno == EEXIST ||
         ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)) {
      if (errno == EEXIST) continue;
      return false;
    }
    temp.path = std::move(path);
    return true;
  }
#else
  (void)folder;
  (void)temp;
#endif
  return false;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& err) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (n == 0) {
      err = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The permissions and owner of the file being replaced; nothing for a new file,
// which has its mode from the umask already.
void TakeOver(int fd, const struct stat* old) {
  if (old == nullptr) return;
  // Only root may give a file away; anyone else keeps the replacement as
  // their own, which is the best that can be done.
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) errno = 0;
  (void)::fchmod(fd, old->st_mode & 07777);
}

// Writes `bytes` into `temp` and makes them durable.
bool Fill(Temporary& temp, std::span<const std::uint8_t> bytes, const struct stat* old, int& err) {
  TakeOver(temp.fd.get(), old);
  if (!WriteAll(temp.fd.get(), bytes, err)) return false;
  if (::fsync(temp.fd.get()) != 0) {
    err = errno;
    return false;
  }
  return true;
}

// Flushing the folder makes the rename itself durable. Some file systems
// refuse fsync on a folder; the new file is in place by then, so that is no
// failure of the replacement.
void SyncFolder(const std::string& folder) {
  FileHandle fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

// What stands at `target` now: false (with `err` or a refusal) when it may not
// be replaced by a regular file. `st` and `exists` describe what is there.
bool CheckTarget(const std::string& target, struct stat& st, bool& exists, int& err,
                 const char*& refusal) {
  exists = false;
  refusal = nullptr;
  if (::stat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    err = errno;
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    refusal = kNotRegularFileReason;
    return false;
  }
  exists = true;
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  if (path.empty()) return Fail(error, ENOENT);
  const std::string target = ResolveTarget(path);
  const std::string folder = FolderOf(target);

  struct stat old {};
  bool exists = false;
  int err = 0;
  const char* refusal = nullptr;
  if (!CheckTarget(target, old, exists, err, refusal))
    return refusal ? Refuse(error, refusal) : Fail(error, err);

  if (TimeToSweep(folder)) RemoveLeftoverTemporaries(folder);

  Temporary temp;
  bool filled = false;
  if (CreateUnnamedTemporary(folder, temp)) {
    filled = Fill(temp, bytes, exists ? &old : nullptr, err);
    if (!filled) return Fail(error, err);  // nothing was ever named
    if (!NameTemporary(folder, temp)) {
      temp = Temporary{};  // cannot be named here: write it again the named way
      filled = false;
    }
  }
  if (!filled) {
    if (!CreateNamedTemporary(folder, temp, err)) return Fail(error, err);
    if (!Fill(temp, bytes, exists ? &old : nullptr, err)) {
      ::unlink(temp.path.c_str());
      return Fail(error, err);
    }
  }

  // The target may have changed while the bytes were written: look again just
  // before the rename, which is what could replace a device node.
  struct stat now {};
  bool stillExists = false;
  if (!CheckTarget(target, now, stillExists, err, refusal)) {
    ::unlink(temp.path.c_str());
    return refusal ? Refuse(error, refusal) : Fail(error, err);
  }
  if (::rename(temp.path.c_str(), target.c_str()) != 0) {
    err = errno;
    ::unlink(temp.path.c_str());
    return Fail(error, err);
  }
  // The lock is let go only now that the temporary's name is gone.
  temp.fd.reset();
  SyncFolder(folder);
  return true;
}

#endif

}  // namespace tesmo
