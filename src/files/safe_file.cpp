#include "files/safe_file.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#endif

namespace tesmo {

#ifdef _WIN32

namespace {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

bool Fail(std::string* error, DWORD code) {
  if (error) *error = std::system_category().message(static_cast<int>(code));
  return false;
}

std::wstring FolderOf(const std::wstring& path) {
  auto slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  return path.substr(0, slash + 1);
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  const std::wstring target = Widen(path);
  wchar_t temp[MAX_PATH + 1] = {};
  if (GetTempFileNameW(FolderOf(target).c_str(), L"tsm", 0, temp) == 0) {
    return Fail(error, GetLastError());
  }
  HANDLE h =
      CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    DeleteFileW(temp);
    return Fail(error, code);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    DWORD chunk = static_cast<DWORD>(bytes.size() - done);
    if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      DWORD code = GetLastError();
      CloseHandle(h);
      DeleteFileW(temp);
      return Fail(error, code == 0 ? ERROR_WRITE_FAULT : code);
    }
    done += written;
  }
  if (!FlushFileBuffers(h)) {
    DWORD code = GetLastError();
    CloseHandle(h);
    DeleteFileW(temp);
    return Fail(error, code);
  }
  CloseHandle(h);
  if (!MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    DeleteFileW(temp);
    return Fail(error, code);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
  HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Fail(error, GetLastError());
  bytes.clear();
  std::uint8_t buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
      DWORD code = GetLastError();
      CloseHandle(h);
      return Fail(error, code);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  CloseHandle(h);
  return true;
}

#else  // POSIX

namespace {

bool Fail(std::string* error, int err) {
  if (error) *error = std::generic_category().message(err);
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

// Flushing the folder makes the rename itself durable. Some file systems
// refuse fsync on a folder; the new file is in place by then, so that is no
// failure of the replacement.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error) {
  if (path.empty()) return Fail(error, ENOENT);
  const std::string target = ResolveTarget(path);
  const std::string folder = FolderOf(target);

  std::string temp = folder + "/.tesmo-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, errno);

  // The replacement keeps the old file's permissions and owner; a new file
  // gets the usual permissions for the user's umask (mkstemp makes it 0600).
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    // Only root may give a file away; anyone else keeps the replacement as
    // their own, which is the best that can be done.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) errno = 0;
    (void)::fchmod(fd, old.st_mode & 07777);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    (void)::fchmod(fd, 0666 & ~mask);
  }

  int err = 0;
  bool written = WriteAll(fd, bytes, err);
  if (written && ::fsync(fd) != 0) {
    err = errno;
    written = false;
  }
  if (!written) {
    ::close(fd);
    ::unlink(temp.c_str());
    return Fail(error, err);
  }
  if (::close(fd) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    return Fail(error, err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    ::unlink(temp.c_str());
    return Fail(error, err);
  }
  SyncFolder(folder);
  return true;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return Fail(error, EISDIR);
  }
  bytes.clear();
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return Fail(error, err);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return true;
}

#endif

bool CopyFileSafely(const std::string& from, const std::string& to, std::string* error) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(from, bytes, error)) return false;
  return ReplaceFileContents(to, bytes, error);
}

}  // namespace tesmo
