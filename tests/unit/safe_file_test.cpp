// Safe file replacement: the target holds the new bytes exactly, or on any
// failure its old bytes, and no temporary file is left behind.
#include "files/safe_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "child_process.h"

namespace tesmo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tesmo-safe-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string At(const std::string& name) const { return dir_ + "/" + name; }
  static Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // The names in the folder: a leftover temporary file shows up here.
  static std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }

  std::string dir_;
};

Bytes Pattern(std::size_t n, std::uint8_t seed) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

TEST_F(SafeFileTest, CreatesANewFileWithTheUsualPermissions) {
  const mode_t old = ::umask(022);
  std::string error;
  const bool ok = ReplaceFileContents(At("new.ico"), Pattern(4286, 1), &error);
  ::umask(old);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(Read(At("new.ico")), Pattern(4286, 1));
  struct stat st {};
  ASSERT_EQ(::stat(At("new.ico").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(Names(dir_), std::set<std::string>{"new.ico"});
}

TEST_F(SafeFileTest, ReplacingShortensALongerFileAndKeepsItsPermissions) {
  Put(At("a.ico"), Pattern(10000, 9));
  ASSERT_EQ(::chmod(At("a.ico").c_str(), 0600), 0);
  ASSERT_TRUE(ReplaceFileContents(At("a.ico"), Pattern(4286, 2)));
  EXPECT_EQ(Read(At("a.ico")), Pattern(4286, 2));
  struct stat st {};
  ASSERT_EQ(::stat(At("a.ico").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(Names(dir_), std::set<std::string>{"a.ico"});
}

TEST_F(SafeFileTest, EmptyContentsGiveAnEmptyFile) {
  Put(At("a"), Pattern(10, 1));
  ASSERT_TRUE(ReplaceFileContents(At("a"), {}));
  EXPECT_TRUE(Read(At("a")).empty());
}

TEST_F(SafeFileTest, ASymbolicLinkIsFollowedAndKept) {
  Put(At("real.ico"), Pattern(50, 3));
  fs::create_symlink(At("real.ico"), At("link.ico"));
  ASSERT_TRUE(ReplaceFileContents(At("link.ico"), Pattern(4286, 4)));
  EXPECT_TRUE(fs::is_symlink(At("link.ico")));
  EXPECT_EQ(Read(At("real.ico")), Pattern(4286, 4));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"link.ico", "real.ico"}));
}

TEST_F(SafeFileTest, FailuresLeaveTheOldStateAndNameTheReason) {
  fs::create_directory(At("folder"));
  Put(At("folder/inside"), Pattern(3, 3));
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"missing folder", At("missing/a.ico"), "No such file or directory"},
      {"target is a folder", At("folder"), "Is a directory"},
      {"empty path", "", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(ReplaceFileContents(c.path, Pattern(4286, 5), &error));
    EXPECT_EQ(error, c.reason);
    EXPECT_EQ(Names(dir_), std::set<std::string>{"folder"});
    EXPECT_EQ(Names(At("folder")), std::set<std::string>{"inside"});
  }
}

TEST_F(SafeFileTest, CopyIsByteForByteAndReplacesTheTarget) {
  Put(At("from"), Pattern(4286, 6));
  Put(At("to"), Pattern(9000, 7));
  std::string error;
  ASSERT_TRUE(CopyFileSafely(At("from"), At("to"), &error)) << error;
  EXPECT_EQ(Read(At("to")), Pattern(4286, 6));
  EXPECT_EQ(Read(At("from")), Pattern(4286, 6));
}

TEST_F(SafeFileTest, CopyFromAMissingFileLeavesTheTarget) {
  Put(At("to"), Pattern(20, 7));
  std::string error;
  EXPECT_FALSE(CopyFileSafely(At("nothing"), At("to"), &error));
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(Read(At("to")), Pattern(20, 7));
}

TEST_F(SafeFileTest, ReadWholeFileRefusesAFolder) {
  Bytes bytes;
  std::string error;
  EXPECT_FALSE(ReadWholeFile(dir_, bytes, &error));
  EXPECT_EQ(error, "Is a directory");
}

// The write runs out of room part-way: a per-process file-size limit below
// the new size makes the write fail with EFBIG (no mount needed).
TEST_F(SafeFileTest, AFileSizeLimitLeavesTheOldFile) {
  Put(At("a.ico"), Pattern(700, 8));
  const std::string target = At("a.ico");
  const std::string result = test::RunInChild([&] {
    test::LimitFileSize(1000);
    std::string error;
    const bool ok = ReplaceFileContents(target, Pattern(4286, 9), &error);
    return std::string(ok ? "ok" : "failed: ") + error;
  });
  EXPECT_EQ(result, "failed: File too large");
  EXPECT_EQ(Read(At("a.ico")), Pattern(700, 8));
  EXPECT_EQ(Names(dir_), std::set<std::string>{"a.ico"});
}

// A full disk and a read-only folder, on a private tmpfs in a child process.
// Reports what the child saw: the result, the reason, the old file's bytes and
// the folder's names afterwards.
std::string OnTinyFileSystem(const std::string& folder, bool readOnly) {
  return test::RunInChild([&]() -> std::string {
    // 8 KB: the 700-byte old file takes one page, the new one would need two.
    if (std::string why = test::MountPrivateTmpfs(folder, 8); !why.empty()) return "skip " + why;
    const std::string target = folder + "/a.ico";
    {
      std::ofstream out(target, std::ios::binary);
      const Bytes old = Pattern(700, 8);
      out.write(reinterpret_cast<const char*>(old.data()), 700);
    }
    if (readOnly) {
      if (std::string why = test::RemountReadOnly(folder); !why.empty()) return "skip " + why;
    }
    std::string error;
    const bool ok = ReplaceFileContents(target, Pattern(4286, 9), &error);
    std::ifstream in(target, std::ios::binary);
    const Bytes now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string names;
    for (const auto& e : fs::directory_iterator(folder))
      names += e.path().filename().string() + ";";
    return std::string(ok ? "ok" : "failed") + "|" + error + "|" +
           (now == Pattern(700, 8) ? "old intact" : "old changed") + "|" + names;
  });
}

TEST_F(SafeFileTest, AFullDiskLeavesTheOldFile) {
  const std::string result = OnTinyFileSystem(dir_, false);
  if (result.rfind("skip ", 0) == 0) GTEST_SKIP() << "cannot mount here: " << result;
  EXPECT_EQ(result, "failed|No space left on device|old intact|a.ico;");
}

TEST_F(SafeFileTest, AReadOnlyFolderLeavesTheOldFile) {
  const std::string result = OnTinyFileSystem(dir_, true);
  if (result.rfind("skip ", 0) == 0) GTEST_SKIP() << "cannot mount here: " << result;
  EXPECT_EQ(result, "failed|Read-only file system|old intact|a.ico;");
}

}  // namespace
}  // namespace tesmo
