// The safe replace on Windows: a temporary beside the target, written and
// flushed, then ReplaceFileW (MoveFileExW for a new file).

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>

#include "system/file_io.h"
#include "system/safe_file.h"
#include "system/safe_file_parts.h"

namespace tesmo {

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
  if (safe_file_detail::TimeToSweep(Utf8FromWide(folder))) RemoveLeftoverTemporaries(folder);

  // Opened exclusively for writing: a leftover sweep of another process
  // cannot take it while it is written.
  std::wstring temp;
  FileHandle file;
  for (int attempt = 0; attempt < safe_file_detail::kNameAttempts && !file; ++attempt) {
    std::string name = safe_file_detail::RandomTemporaryName();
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

}  // namespace tesmo
