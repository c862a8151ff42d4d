// The file layer, the same tests on Linux and (cross-built, under wine) on
// Windows: opening only regular files within a size limit and never blocking,
// positioned reads, identities, duplicates that outlive the original, paths
// with characters beyond ASCII and beyond 260 characters.
#include "system/file_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tesmo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Paths are UTF-8 in the program on Windows and bytes on Linux; the tests
// write UTF-8 names, which are both.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}
// The same path as the standard library should hand it to the system: on
// Windows with the long-path prefix, so that it too may exceed 260 characters.
fs::path SystemPath(const std::string& utf8) {
#ifdef _WIN32
  return fs::path(WidePath(utf8));
#else
  return PathOf(utf8);
#endif
}
std::string Utf8Of(const fs::path& path) {
  const std::u8string u = path.u8string();
  return std::string(u.begin(), u.end());
}

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path() / ("tesmo-io-" + std::to_string(random()));
      if (fs::create_directory(candidate)) dir_ = Utf8Of(candidate);
    }
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(PathOf(dir_), ignored);
  }

  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  static void Put(const std::string& path, const Bytes& bytes) {
    std::ofstream out(SystemPath(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  std::string dir_;
};

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

// Reads everything from offset 0 in pieces of `piece` bytes.
Bytes ReadAll(const FileHandle& file, std::size_t piece) {
  Bytes all;
  std::vector<std::uint8_t> buffer(piece);
  for (std::int64_t offset = 0;;) {
    const std::int64_t n = ReadAt(file, buffer.data(), buffer.size(), offset);
    EXPECT_GE(n, 0);
    if (n <= 0) break;
    all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    offset += n;
  }
  return all;
}

TEST_F(FileIoTest, OpensARegularFileAndReadsAtAnyOffset) {
  const Bytes bytes = Pattern(100000, 3);
  Put(At("a.png"), bytes);
  OpenedFile opened = OpenRegularFile(At("a.png"), 1 << 20);
  ASSERT_EQ(opened.error, OpenError::kNone);
  ASSERT_TRUE(opened.handle);
  EXPECT_EQ(opened.identity.size, 100000);
  EXPECT_EQ(ReadAll(opened.handle, 4096), bytes);
  EXPECT_EQ(ReadAll(opened.handle, 65536), bytes);  // positions are not shared

  std::uint8_t piece[10] = {};
  EXPECT_EQ(ReadAt(opened.handle, piece, sizeof piece, 54321), 10);
  EXPECT_TRUE(std::equal(piece, piece + 10, bytes.begin() + 54321));
  EXPECT_EQ(ReadAt(opened.handle, piece, sizeof piece, 99995), 5);
  EXPECT_EQ(ReadAt(opened.handle, piece, sizeof piece, 100000), 0);
  EXPECT_EQ(ReadAt(opened.handle, piece, sizeof piece, 1 << 30), 0);
}

TEST_F(FileIoTest, RefusesWhatIsNoRegularFileWithinTheLimit) {
  Put(At("big"), Pattern(1001, 1));
  Put(At("exact"), Pattern(1000, 1));
  fs::create_directory(PathOf(At("folder")));
  struct Case {
    const char* name;
    std::string path;
    OpenError error;
  } cases[] = {
      {"missing", At("nothing.png"), OpenError::kMissing},
      {"missing folder", At("no/such.png"), OpenError::kMissing},
      {"empty path", "", OpenError::kMissing},
      {"folder", At("folder"), OpenError::kDirectory},
      {"over the limit", At("big"), OpenError::kTooLarge},
#ifdef _WIN32
      {"device", "NUL", OpenError::kNotRegular},
#else
      {"device", "/dev/null", OpenError::kNotRegular},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedFile opened = OpenRegularFile(c.path, 1000);
    EXPECT_EQ(opened.error, c.error);
    EXPECT_FALSE(opened.handle);
  }
  EXPECT_EQ(OpenRegularFile(At("exact"), 1000).error, OpenError::kNone);
  EXPECT_FALSE(DescribeSystemError(OpenRegularFile(At("nothing.png"), 1000).systemError).empty());
}

#ifndef _WIN32
// A fifo nobody writes to: a blocking open would wait here forever.
TEST_F(FileIoTest, AFifoIsRefusedWithoutWaitingForAWriter) {
  ASSERT_EQ(::mkfifo(At("pipe.png").c_str(), 0600), 0);
  OpenedFile opened = OpenRegularFile(At("pipe.png"), 1000);
  EXPECT_EQ(opened.error, OpenError::kNotRegular);
  EXPECT_FALSE(opened.handle);
  EXPECT_EQ(KindOfPath(At("pipe.png")), PathKind::kSpecial);
}
#endif

// Whether a program started by this process would get the handle.
bool Inheritable(const FileHandle& file) {
#ifdef _WIN32
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(file.get(), &flags));
  return (flags & HANDLE_FLAG_INHERIT) != 0;
#else
  const int flags = ::fcntl(file.get(), F_GETFD);
  EXPECT_GE(flags, 0);
  return (flags & FD_CLOEXEC) == 0;
#endif
}

bool IsOpen(NativeFile file) {
#ifdef _WIN32
  DWORD flags = 0;
  return GetHandleInformation(file, &flags) != FALSE;
#else
  return ::fcntl(file, F_GETFD) >= 0;
#endif
}

TEST_F(FileIoTest, ADuplicateOutlivesTheOriginalAndNeitherIsInherited) {
  const Bytes bytes = Pattern(5000, 9);
  Put(At("a.jpg"), bytes);
  OpenedFile opened = OpenRegularFile(At("a.jpg"), 1 << 20);
  ASSERT_TRUE(opened.handle);
  EXPECT_FALSE(Inheritable(opened.handle));
  FileHandle copy = Duplicate(opened.handle);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), opened.handle.get());
  EXPECT_FALSE(Inheritable(copy));
  const NativeFile original = opened.handle.get();
  opened.handle.reset();
  EXPECT_FALSE(IsOpen(original));
  EXPECT_EQ(ReadAll(copy, 1000), bytes);
  EXPECT_FALSE(Duplicate(FileHandle()));
}

TEST_F(FileIoTest, AHandleHasOneOwner) {
  Put(At("a"), Pattern(10, 1));
  OpenedFile opened = OpenRegularFile(At("a"), 100);
  ASSERT_TRUE(opened.handle);
  const NativeFile raw = opened.handle.get();
  FileHandle moved = std::move(opened.handle);
  EXPECT_FALSE(opened.handle);
  EXPECT_EQ(moved.get(), raw);
  {
    FileHandle last;
    last = std::move(moved);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));  // closed with its last owner

  OpenedFile again = OpenRegularFile(At("a"), 100);
  ASSERT_TRUE(again.handle);
  EXPECT_TRUE(again.handle.Close());
  EXPECT_FALSE(again.handle);
  EXPECT_TRUE(again.handle.Close());  // nothing left to close
}

TEST_F(FileIoTest, TheIdentityTellsWhenAFileWasChanged) {
  Put(At("a"), Pattern(300, 1));
  Put(At("b"), Pattern(300, 1));
  OpenedFile a = OpenRegularFile(At("a"), 1000);
  OpenedFile b = OpenRegularFile(At("b"), 1000);
  ASSERT_TRUE(a.handle);
  ASSERT_TRUE(b.handle);
  FileIdentity now;
  ASSERT_TRUE(IdentityOf(a.handle, now));
  EXPECT_EQ(now, a.identity);
  EXPECT_NE(a.identity, b.identity);  // same size and bytes, another file
  EXPECT_NE(a.identity.file, b.identity.file);

  Put(At("a"), Pattern(301, 2));  // rewritten in place, one byte longer
  ASSERT_TRUE(IdentityOf(a.handle, now));
  EXPECT_EQ(now.size, 301);
  EXPECT_EQ(now.file, a.identity.file);
  EXPECT_NE(now, a.identity);
  EXPECT_FALSE(IdentityOf(FileHandle(), now));
}

TEST_F(FileIoTest, KindsOfPaths) {
  Put(At("a"), Pattern(1, 1));
  fs::create_directory(PathOf(At("d")));
  EXPECT_EQ(KindOfPath(At("a")), PathKind::kRegular);
  EXPECT_EQ(KindOfPath(At("d")), PathKind::kDirectory);
  EXPECT_EQ(KindOfPath(At("missing")), PathKind::kMissing);
  EXPECT_EQ(KindOfPath(At("missing/a")), PathKind::kMissing);
  EXPECT_EQ(KindOfPath(""), PathKind::kMissing);
#ifdef _WIN32
  EXPECT_EQ(KindOfPath("NUL"), PathKind::kSpecial);
#else
  EXPECT_EQ(KindOfPath("/dev/null"), PathKind::kSpecial);
#endif
}

// Names beyond ASCII, and (where the system's own limit allows it) a path far
// longer than Windows' old 260 characters.
TEST_F(FileIoTest, NamesBeyondAsciiAndLongPaths) {
  const std::string japanese = At("\xE7\x94\xBB\xE5\x83\x8F \xC3\xBC.png");  // 画像 ü.png
  Put(japanese, Pattern(77, 4));
  OpenedFile opened = OpenRegularFile(japanese, 1000);
  ASSERT_EQ(opened.error, OpenError::kNone);
  EXPECT_EQ(ReadAll(opened.handle, 50), Pattern(77, 4));
  EXPECT_EQ(KindOfPath(japanese), PathKind::kRegular);

  std::string deep = dir_;
  for (int i = 0; i < 3; ++i) {
    deep += "/" + std::string(100, static_cast<char>('a' + i));
    fs::create_directory(SystemPath(deep));
  }
  const std::string longPath = deep + "/picture.png";
  ASSERT_GT(longPath.size(), 300u);
  Put(longPath, Pattern(33, 5));
  ASSERT_EQ(KindOfPath(longPath), PathKind::kRegular);
  OpenedFile deepFile = OpenRegularFile(longPath, 1000);
  ASSERT_EQ(deepFile.error, OpenError::kNone);
  EXPECT_EQ(ReadAll(deepFile.handle, 1000), Pattern(33, 5));
  deepFile.handle.reset();
  // Removed here, deepest first: the standard library's own walk may not
  // manage such paths.
  EXPECT_TRUE(fs::remove(SystemPath(longPath)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(fs::remove(SystemPath(deep)));
    deep.resize(deep.rfind('/'));
  }
}

TEST(FileIo, TheTerminalWidthFallsBackWhenThereIsNone) {
  if (ErrorStreamIsTerminal()) GTEST_SKIP() << "standard error is a terminal here";
  EXPECT_EQ(TerminalWidth(77), 77);
  EXPECT_EQ(TerminalWidth(), 80);
}

TEST(FileIo, ProgramArgumentsLeaveOutTheProgramItself) {
#ifndef _WIN32
  char program[] = "tesmo-convert";
  char first[] = "a b.png";
  char second[] = "\xFF\xFE.bmp";  // not UTF-8: kept as bytes
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(ProgramArguments(3, argv), (std::vector<std::string>{"a b.png", "\xFF\xFE.bmp"}));
  EXPECT_TRUE(ProgramArguments(0, nullptr).empty());
#else
  // The wide command line of this very test program, split the system's way.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(wide, nullptr);
  const std::vector<std::string> args = ProgramArguments(0, nullptr);
  ASSERT_EQ(args.size(), static_cast<std::size_t>(count - 1));
  LocalFree(wide);
  // The wine runner passes one argument beyond ASCII, with a space in it:
  // it must arrive as one UTF-8 string ("写真 ü.png").
  const std::string probe = "tesmo-probe:";
  auto given = std::find_if(args.begin(), args.end(),
                            [&](const std::string& a) { return a.rfind(probe, 0) == 0; });
  if (given == args.end()) GTEST_SKIP() << "started without the probe argument";
  EXPECT_EQ(given->substr(probe.size()), "\xE5\x86\x99\xE7\x9C\x9F \xC3\xBC.png");
#endif
}

}  // namespace
}  // namespace tesmo
