// The safe replace on POSIX systems: an unnamed temporary (O_TMPFILE) or a
// locked named one beside the target, written and synced, then renamed over
// it.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "system/file_io.h"
#include "system/safe_file.h"
#include "system/safe_file_parts.h"

namespace tesmo {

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
  for (int attempt = 0; attempt < safe_file_detail::kNameAttempts; ++attempt) {
    std::string path = folder + "/" + safe_file_detail::RandomTemporaryName();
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
  if (safe_file_detail::NamedTemporariesOnly()) return false;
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
  for (int attempt = 0; attempt < safe_file_detail::kNameAttempts; ++attempt) {
    std::string path = folder + "/" + safe_file_detail::RandomTemporaryName();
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

  if (safe_file_detail::TimeToSweep(folder)) RemoveLeftoverTemporaries(folder);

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

}  // namespace tesmo

#endif  // _WIN32
