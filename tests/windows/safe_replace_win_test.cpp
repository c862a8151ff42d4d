// The safe replace's Win32 branch, run for real (under wine in CI): new files,
// replacing an existing one and keeping its attributes, keeping the old file
// when the replace fails, names beyond ASCII and paths beyond 260 characters,
// leftovers of killed saves, targets that are no regular file.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "system/safe_file.h"
#include "system/file_io.h"

namespace tesmo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// Everything here goes through the wide Win32 functions with \\?\ paths, so
// that the test itself has no 260-character limit either.
class SafeReplaceWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH + 1, temp), 0u);
    std::random_device random;
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      const std::string candidate =
          Utf8FromWide(temp) + "tesmo-replace-" + std::to_string(random());
      if (CreateDirectoryW(WidePath(candidate).c_str(), nullptr)) dir_ = candidate;
    }
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { RemoveTree(WidePath(dir_)); }

  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(path);
        } else {
          SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW(path.c_str());
        }
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }

  std::string At(const std::string& name) const { return dir_ + "\\" + name; }

  static void MakeAnHourOld(const std::string& path) {
    HANDLE h = CreateFileW(WidePath(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 3600ull * 10'000'000;
    FILETIME old{t.LowPart, t.HighPart};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
    CloseHandle(h);
  }

  static void Put(const std::string& path, const Bytes& bytes) {
    HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(h);
  }
  static Bytes Read(const std::string& path) {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(ReadWholeFile(path, bytes, &error)) << path << ": " << error;
    return bytes;
  }
  // The names in a folder: a leftover temporary shows up here.
  static std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((WidePath(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = Utf8FromWide(found.cFileName);
      if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  std::string dir_;
};

TEST_F(SafeReplaceWinTest, CreatesANewFile) {
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(At("new.ico"), Pattern(4286, 1), &error)) << error;
  EXPECT_EQ(Read(At("new.ico")), Pattern(4286, 1));
  EXPECT_EQ(Names(dir_), std::set<std::string>{"new.ico"});
}

TEST_F(SafeReplaceWinTest, ReplacesAnExistingFileAndKeepsItsAttributes) {
  Put(At("a.ico"), Pattern(10000, 9));
  ASSERT_TRUE(SetFileAttributesW(WidePath(At("a.ico")).c_str(),
                                 FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  // Wine keeps such attributes only where the Linux file system has extended
  // attributes for them.
  const bool holdsAttributes =
      (GetFileAttributesW(WidePath(At("a.ico")).c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(At("a.ico"), Pattern(4286, 2), &error)) << error;
  EXPECT_EQ(Read(At("a.ico")), Pattern(4286, 2));
  const DWORD attributes = GetFileAttributesW(WidePath(At("a.ico")).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  if (holdsAttributes) {
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << std::hex << attributes;
  } else {
    std::cout << "[   NOTE   ] this file system keeps no hidden attribute: not compared\n";
  }
  EXPECT_EQ(Names(dir_), std::set<std::string>{"a.ico"});
  // Again, now that the target is the previous replacement.
  ASSERT_TRUE(ReplaceFileContents(At("a.ico"), Pattern(4286, 3), &error)) << error;
  EXPECT_EQ(Read(At("a.ico")), Pattern(4286, 3));
  EXPECT_EQ(Names(dir_), std::set<std::string>{"a.ico"});
}

TEST_F(SafeReplaceWinTest, ALockedTargetKeepsItsBytesAndNoTemporaryStays) {
  Put(At("a.ico"), Pattern(700, 8));
  // Open without sharing delete or write: neither a replace nor a move can
  // take the name away from it now.
  HANDLE lock = CreateFileW(WidePath(At("a.ico")).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  std::string error;
  const bool ok = ReplaceFileContents(At("a.ico"), Pattern(4286, 9), &error);
  CloseHandle(lock);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Read(At("a.ico")), Pattern(700, 8));
  EXPECT_EQ(Names(dir_), std::set<std::string>{"a.ico"});
}

TEST_F(SafeReplaceWinTest, FailuresNameTheReasonAndLeaveNothing) {
  CreateDirectoryW(WidePath(At("folder")).c_str(), nullptr);
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {
      {"missing folder", At("missing\\a.ico")},
      {"target is a folder", At("folder")},
      {"device", "NUL"},
      {"empty path", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ReplaceFileContents(c.path, Pattern(4286, 5), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Names(dir_), std::set<std::string>{"folder"});
    EXPECT_TRUE(Names(At("folder")).empty());
  }
  std::string error;
  EXPECT_FALSE(ReplaceFileContents("NUL", Pattern(10, 5), &error));
  EXPECT_EQ(error, kNotRegularFileReason);
}

TEST_F(SafeReplaceWinTest, NamesBeyondAscii) {
  // アイコン ü.ico and a folder named 写真
  const std::string folder = At("\xE5\x86\x99\xE7\x9C\x9F");
  ASSERT_TRUE(CreateDirectoryW(WidePath(folder).c_str(), nullptr));
  const std::string target =
      folder + "\\\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xB3\xE3\x83\xB3 \xC3\xBC.ico";
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(target, Pattern(4286, 6), &error)) << error;
  ASSERT_TRUE(ReplaceFileContents(target, Pattern(4286, 7), &error)) << error;
  EXPECT_EQ(Read(target), Pattern(4286, 7));
  EXPECT_EQ(Names(folder),
            std::set<std::string>{"\xE3\x82\xA2\xE3\x82\xA4\xE3\x82\xB3\xE3\x83\xB3 \xC3\xBC.ico"});
  // The wide name is exactly those characters.
  const std::wstring wide = WidePath(target);
  EXPECT_EQ(wide.substr(wide.size() - 10), std::wstring(L"\u30A2\u30A4\u30B3\u30F3 \u00FC.ico"));
  ASSERT_TRUE(CopyFileSafely(target, folder + "\\copy.ico", &error)) << error;
  EXPECT_EQ(Read(folder + "\\copy.ico"), Pattern(4286, 7));
}

TEST_F(SafeReplaceWinTest, PathsLongerThan260Characters) {
  std::string deep = dir_;
  for (int i = 0; i < 3; ++i) {
    deep += "\\" + std::string(100, static_cast<char>('a' + i));
    ASSERT_TRUE(CreateDirectoryW(WidePath(deep).c_str(), nullptr));
  }
  const std::string target = deep + "\\icon.ico";
  ASSERT_GT(target.size(), 300u);
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(target, Pattern(4286, 1), &error)) << error;
  ASSERT_TRUE(ReplaceFileContents(target, Pattern(4286, 2), &error)) << error;
  EXPECT_EQ(Read(target), Pattern(4286, 2));
  EXPECT_EQ(Names(deep), std::set<std::string>{"icon.ico"});
  // Relative paths are made absolute first, then get the prefix as well.
  EXPECT_EQ(WidePath(target).rfind(L"\\\\?\\", 0), 0u);
}

TEST_F(SafeReplaceWinTest, LeftoversOfKilledSavesGoButNotOnesBeingWritten) {
  // A killed save's, from an hour ago; one just as old that is not ours.
  for (const char* name : {".tesmo-AbCdEf123456", ".tesmo-other.txt"}) {
    Put(At(name), Pattern(4286, 1));
    MakeAnHourOld(At(name));
  }
  // One a save of another process is still writing: young, and held open.
  Put(At(".tesmo-Busy00000000"), Pattern(10, 1));
  // One just renamed by its writer's replace, a moment ago: young, not open.
  Put(At(".tesmo-Young0000000"), Pattern(10, 1));
  HANDLE busy = CreateFileW(WidePath(At(".tesmo-Busy00000000")).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  std::string error;
  const bool ok = ReplaceFileContents(At("a.ico"), Pattern(4286, 2), &error);
  CloseHandle(busy);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(Names(dir_), (std::set<std::string>{".tesmo-Busy00000000", ".tesmo-Young0000000",
                                                ".tesmo-other.txt", "a.ico"}));
}

TEST(SafeReplaceNames, OnlyOurOwnTemporariesCount) {
  using safe_file_detail::IsTemporaryName;
  EXPECT_TRUE(IsTemporaryName(".tesmo-AbCdEf"));
  EXPECT_TRUE(IsTemporaryName(".tesmo-AbCdEf123456"));
  EXPECT_FALSE(IsTemporaryName(".tesmo-AbCd"));
  EXPECT_FALSE(IsTemporaryName(".tesmo-other.txt"));
  EXPECT_FALSE(IsTemporaryName("tesmo-AbCdEf"));
  EXPECT_FALSE(IsTemporaryName("a.ico"));
}

}  // namespace
}  // namespace tesmo
