// Safe file replacement: the target holds the new bytes exactly, or on any
// failure its old bytes, and no temporary file is left behind.
#include "system/safe_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "cannot_run.h"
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
  if (result.rfind("skip ", 0) == 0) TESMO_CANNOT_RUN("cannot mount: " + result.substr(5));
  EXPECT_EQ(result, "failed|No space left on device|old intact|a.ico;");
}

TEST_F(SafeFileTest, AReadOnlyFolderLeavesTheOldFile) {
  const std::string result = OnTinyFileSystem(dir_, true);
  if (result.rfind("skip ", 0) == 0) TESMO_CANNOT_RUN("cannot mount: " + result.substr(5));
  EXPECT_EQ(result, "failed|Read-only file system|old intact|a.ico;");
}

// The umask is the process's, shared by every thread: reading it by setting it
// would let a save on another thread create its file with no umask at all.
TEST_F(SafeFileTest, NewFilesTakeTheUmaskOnEveryThreadAndItIsNeverChanged) {
  const std::string folder = dir_;
  const std::string result = test::RunInChild([&]() -> std::string {
    ::umask(027);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 60; ++i) {
          const std::string name = folder + "/t" + std::to_string(t) + "-" + std::to_string(i);
          if (!ReplaceFileContents(name, Pattern(100, 1))) ++failures;
        }
      });
    }
    // Meanwhile, the umask as another thread sees it.
    int changed = 0;
    for (int i = 0; i < 2000; ++i) {
      const mode_t now = ::umask(027);
      if (now != 027) ++changed;
    }
    for (auto& t : threads) t.join();
    std::map<unsigned, int> modes;
    for (const auto& e : fs::directory_iterator(folder)) {
      struct stat st {};
      ::stat(e.path().c_str(), &st);
      ++modes[st.st_mode & 07777];
    }
    std::string out = "failures " + std::to_string(failures.load()) + ", umask seen changed " +
                      std::to_string(changed) + " times, modes:";
    for (const auto& [mode, count] : modes) {
      char text[32];
      std::snprintf(text, sizeof text, " %04o x%d", mode, count);
      out += text;
    }
    return out;
  });
  EXPECT_EQ(result, "failures 0, umask seen changed 0 times, modes: 0640 x480");
}

// A device, fifo or socket at the target is never replaced by a regular file;
// a symbolic link to one neither.
TEST_F(SafeFileTest, SpecialFilesAreNeverReplaced) {
  ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = At("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink(At("fifo"), At("link-to-fifo"));
  std::vector<std::string> targets = {"fifo", "socket", "link-to-fifo"};
  // A character device like /dev/null, made here (only root may): the real
  // /dev/null is never put at risk.
  if (::mknod(At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back("null");

  const std::set<std::string> before = Names(dir_);
  for (const std::string& name : targets) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(ReplaceFileContents(At(name), Pattern(4286, 1), &error));
    EXPECT_EQ(error, kNotRegularFileReason);
    EXPECT_FALSE(fs::is_regular_file(At(name)));
    EXPECT_FALSE(CopyFileSafely(At("fifo"), At("copy"), &error));  // nor read as a source
    EXPECT_EQ(error, kNotRegularFileReason);
  }
  EXPECT_TRUE(fs::is_fifo(At("fifo")));
  EXPECT_TRUE(fs::is_socket(At("socket")));
  EXPECT_TRUE(fs::is_symlink(At("link-to-fifo")));
  EXPECT_EQ(Names(dir_), before);
  ::close(sock);
}

// Saves again and again in a child that is killed at a random moment, many
// times over. The target always holds one complete version; a leftover of a
// kill is gone after the next save into the folder (with unnamed temporaries
// there is rarely any to begin with).
std::string KillDuringSaves(const std::string& dir, bool namedOnly, int kills, int& leftoversSeen) {
  const std::string target = dir + "/a.ico";
  const Bytes a = Pattern(4286, 1), b = Pattern(4286, 2);
  // The first version is written by another process: this one's first save
  // into the folder is the one after the kills.
  if (test::RunInChild([&] { return std::string(ReplaceFileContents(target, a) ? "ok" : "no"); }) !=
      "ok")
    return "first save failed";
  std::mt19937 random(12345);
  leftoversSeen = 0;
  for (int k = 0; k < kills; ++k) {
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
      safe_file_detail::UseNamedTemporariesOnly(namedOnly);
      for (int i = 0;; ++i) ReplaceFileContents(target, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(target, std::ios::binary);
    const Bytes now{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (now != a && now != b) return "target damaged after kill " + std::to_string(k);
  }
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "a.ico") ++leftoversSeen;
  // The next save sweeps.
  std::string error;
  if (!ReplaceFileContents(target, a, &error)) return "last save failed: " + error;
  std::string names;
  for (const auto& e : fs::directory_iterator(dir)) names += e.path().filename().string() + ";";
  return names;
}

TEST_F(SafeFileTest, AKillDuringSavesLeavesNoTemporaryBehind) {
  for (const bool namedOnly : {false, true}) {
    SCOPED_TRACE(namedOnly ? "named temporaries" : "unnamed temporaries");
    const std::string sub = At(namedOnly ? "named" : "unnamed");
    fs::create_directory(sub);
    int leftovers = 0;
    EXPECT_EQ(KillDuringSaves(sub, namedOnly, 150, leftovers), "a.ico;");
    std::cout << "[   NOTE   ] " << (namedOnly ? "named" : "unnamed")
              << " temporaries: " << leftovers << " leftovers after 150 kills, swept\n";
  }
}

TEST_F(SafeFileTest, OnlyLeftoversAreSweptNeverATemporaryBeingWritten) {
  Put(At(".tesmo-AbCdEf"), Pattern(10, 1));        // an older version's leftover
  Put(At(".tesmo-AbCdEf123456"), Pattern(10, 1));  // a killed save's
  Put(At(".tesmo-Busy00000000"), Pattern(10, 1));  // being written: locked
  Put(At(".tesmo-a.b"), Pattern(10, 1));           // not ours
  Put(At("tesmo-AbCdEf123456"), Pattern(10, 1));   // not ours
  const int busy = ::open(At(".tesmo-Busy00000000").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  std::string error;
  ASSERT_TRUE(ReplaceFileContents(At("a.ico"), Pattern(4286, 3), &error)) << error;
  EXPECT_EQ(Names(dir_), (std::set<std::string>{".tesmo-Busy00000000", ".tesmo-a.b", "a.ico",
                                                "tesmo-AbCdEf123456"}));
  ::close(busy);
}

// Where unnamed temporaries are not available the named way does the same job:
// the umask applies, the old file's mode is kept, nothing is left over.
TEST_F(SafeFileTest, TheNamedWayKeepsTheSamePromises) {
  const std::string folder = dir_;
  const std::string result = test::RunInChild([&]() -> std::string {
    safe_file_detail::UseNamedTemporariesOnly(true);
    ::umask(022);
    std::string error;
    if (!ReplaceFileContents(folder + "/new.ico", Pattern(4286, 1), &error)) return error;
    if (!ReplaceFileContents(folder + "/old.ico", Pattern(10, 1), &error)) return error;
    ::chmod((folder + "/old.ico").c_str(), 0600);
    if (!ReplaceFileContents(folder + "/old.ico", Pattern(4286, 2), &error)) return error;
    struct stat fresh {};
    struct stat old {};
    ::stat((folder + "/new.ico").c_str(), &fresh);
    ::stat((folder + "/old.ico").c_str(), &old);
    char text[64];
    std::snprintf(text, sizeof text, "%04o %04o", fresh.st_mode & 07777, old.st_mode & 07777);
    return text;
  });
  EXPECT_EQ(result, "0644 0600");
  EXPECT_EQ(Read(At("old.ico")), Pattern(4286, 2));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"new.ico", "old.ico"}));
}

}  // namespace
}  // namespace tesmo
