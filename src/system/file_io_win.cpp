// The file layer on Windows: wide-character paths with the long-path prefix,
// handles that are never inherited, positioned reads through OVERLAPPED.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "system/file_io.h"

namespace tesmo {

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  // rfind starting at position 0 can only match at the very start, so this is a prefix test.
  return text.rfind(prefix, 0) == 0;
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.device = info.dwVolumeSerialNumber;
  // The volume serial number and the 64-bit file index together name the file. The index and the
  // size each arrive as high and low 32-bit halves.
  id.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  id.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                      info.nFileSizeLow);
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100 ns ticks, so multiplying by 100 gives nanoseconds.
  id.modifiedNs = static_cast<std::int64_t>(ticks) * 100;  // 100 ns ticks
  return id;
}

// An invalid name or an unreachable network path is reported the same way as a path whose file or
// folder is absent.
bool IsMissing(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ||
         code == ERROR_INVALID_NAME || code == ERROR_BAD_NETPATH;
}

}  // namespace

std::wstring WideFromUtf8(const std::string& utf8) {
  if (utf8.empty()) return {};
  // Called first with no buffer, it returns the wide length needed. It returns 0 on failure, which
  // leaves an empty result.
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // std::max keeps a negative count from turning into a huge size_t.
  std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::wstring WidePath(const std::string& utf8) {
  std::wstring wide = WideFromUtf8(utf8);
  if (wide.empty() || StartsWith(wide, L"\\\\?\\")) return wide;
  const DWORD need = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // On any failure the unprefixed wide path is returned, which still works for short paths.
  if (need == 0) return wide;
  std::wstring full(need, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), need, full.data(), nullptr);
  // need counts the terminating zero and got does not. For example, a.png with current folder C:\x
  // gives need 11 and got 10. A got of at least need means the buffer was too small.
  if (got == 0 || got >= need) return wide;
  full.resize(got);
  // A device name ("NUL", "COM1") comes back as \\.\NUL: no prefix for those.
  if (StartsWith(full, L"\\\\.\\")) return full;
  // A share such as \\server\share\f becomes \\?\UNC\server\share\f, with the two leading
  // backslashes dropped.
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  // For example, C:\x\a.png becomes \\?\C:\x\a.png.
  return L"\\\\?\\" + full;
}

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(std::max(n, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

void FileHandle::reset(NativeFile file) {
  // Neither INVALID_HANDLE_VALUE nor a null handle is closed. Taking back the handle already held
  // does not close it.
  if (file_ != Invalid() && file_ != nullptr && file_ != file) CloseHandle(file_);
  file_ = file;
}

bool FileHandle::Close() {
  if (!valid()) return true;
  // release() empties the handle first, so it is never closed twice, even when CloseHandle fails.
  return CloseHandle(release()) != FALSE;
}

bool IdentityOf(const FileHandle& file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file || !GetFileInformationByHandle(file.get(), &info)) return false;
  identity = IdentityFrom(info);
  return true;
}

OpenedFile OpenRegularFile(const std::string& path, std::int64_t maxBytes) {
  OpenedFile opened;
  const std::wstring wide = WidePath(path);
  const DWORD attributes =
      wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
  // Folders are refused before CreateFileW. Without FILE_FLAG_BACKUP_SEMANTICS it cannot open a
  // folder and would report only access denied.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    opened.error = OpenError::kDirectory;
    opened.systemError = ERROR_DIRECTORY;
    return opened;
  }
  // Others may go on reading, writing, renaming or deleting the file meanwhile,
  // as they may on Linux; the identity check tells when that happened.
  FileHandle handle(CreateFileW(wide.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) {
    // An empty wide path, from an empty or unconvertible name, is reported as a missing file.
    const DWORD code = wide.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
    opened.systemError = static_cast<int>(code);
    opened.error = IsMissing(code)               ? OpenError::kMissing
                   : code == ERROR_ACCESS_DENIED ? OpenError::kDenied
                                                 : OpenError::kOther;
    return opened;
  }
  // A pipe, console or device is no picture file.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK) {
    opened.error = OpenError::kNotRegular;
    return opened;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle.get(), &info)) {
    opened.systemError = static_cast<int>(GetLastError());
    return opened;
  }
  // The open handle's own attributes settle it, whatever the path showed before.
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    opened.error = OpenError::kDirectory;
    opened.systemError = ERROR_DIRECTORY;
    return opened;
  }
  opened.identity = IdentityFrom(info);
  // The unsigned size is cast to int64, so a value over 2^63 turns negative and is refused by the
  // first test. maxBytes is inclusive.
  if (opened.identity.size < 0 || opened.identity.size > maxBytes) {
    opened.error = OpenError::kTooLarge;
    opened.systemError = ERROR_FILE_TOO_LARGE;
    return opened;
  }
  // Only here does the handle move out. On every earlier return it closes itself.
  opened.handle = std::move(handle);
  opened.error = OpenError::kNone;
  return opened;
}

std::int64_t ReadAt(const FileHandle& file, void* buffer, std::size_t n, std::int64_t offset) {
  // The handle is synchronous: the offset in OVERLAPPED says where to read,
  // whatever its file pointer (which nothing here relies on).
  OVERLAPPED at{};
  // The 64-bit offset is split into two 32-bit halves: 0x1'0000'0010 gives Offset 0x10 and
  // OffsetHigh 1.
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  // ReadFile takes a 32-bit count, so one call reads at most 1 GiB. A larger request gets a short
  // count, and the caller reads on.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 30));
  DWORD got = 0;
  if (!ReadFile(file.get(), buffer, want, &got, &at)) {
    // A synchronous positioned read at or past the end fails with ERROR_HANDLE_EOF. It is returned
    // as 0, like pread at the end.
    if (GetLastError() == ERROR_HANDLE_EOF) return 0;
    return -1;
  }
  return got;
}

FileHandle Duplicate(const FileHandle& file) {
  if (!file) return {};
  // An access of 0 with DUPLICATE_SAME_ACCESS gives the copy the source's rights.
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), file.get(), GetCurrentProcess(), &copy, 0,
                       /*bInheritHandle=*/FALSE, DUPLICATE_SAME_ACCESS))
    return {};
  return FileHandle(copy);
}

PathKind KindOfPath(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return PathKind::kMissing;
  if (StartsWith(wide, L"\\\\.\\")) return PathKind::kSpecial;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return IsMissing(GetLastError()) ? PathKind::kMissing : PathKind::kUnknown;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return PathKind::kDirectory;
  // Any other existing path counts as regular. Only the device form above is reported as special.
  return PathKind::kRegular;
}

int LastSystemError() {
  return static_cast<int>(GetLastError());
}

std::string DescribeSystemError(int systemError) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(systemError), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // n counts the characters written, without a terminator, so the message is taken by its length.
  std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  // Trailing line breaks, spaces and full stops are trimmed. "The system cannot find the file
  // specified.\r\n" becomes "The system cannot find the file specified".
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  // An unknown code, or a failing FormatMessageW, gives "system error 1234" for code 1234.
  if (message.empty()) return "system error " + std::to_string(systemError);
  return Utf8FromWide(message);
}

std::string AppDataFolder() {
  // The shell's buffer is MAX_PATH characters by its contract; the folder is
  // the text up to the first zero.
  wchar_t folder[MAX_PATH] = {};
  // SHGFP_TYPE_CURRENT asks for the folder's current location, which may differ from the default
  // one.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) {
    return {};
  }
  std::wstring path(folder);
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return Utf8FromWide(path);
}

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  // The array is one block freed with LocalFree. On failure nothing is allocated and no arguments
  // are returned.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

bool ErrorStreamIsTerminal() {
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so a redirected or absent stderr counts as
  // no terminal.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

int TerminalWidth(int fallback) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) return fallback;
  // This is the width of the visible console window, which may be narrower than the screen buffer.
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? width : fallback;
}

}  // namespace tesmo
