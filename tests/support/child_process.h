#pragma once
// Running a piece of a test in a forked child: for a private mount namespace
// (a read-only or tiny file system that vanishes with the child) or a resource
// limit that must not touch the test program. The child reports back a string.

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace tesmo::test {

// Runs `body` in a forked child and returns what it returned; on a crash or a
// failed fork, a text starting "child failed".
inline std::string RunInChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "child failed: pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "child failed: fork";
  if (pid == 0) {
    ::close(fds[0]);
    const std::string result = body();
    std::size_t done = 0;
    while (done < result.size()) {
      ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + out;
  return out;
}

// In a child only: gives it a private mount namespace and mounts a tmpfs of
// `sizeKb` kilobytes on `folder`. Returns "" on success, else why not (the
// caller then skips: no privilege for mounts here).
inline std::string MountPrivateTmpfs(const std::string& folder, int sizeKb) {
  if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("private /: ") + std::strerror(errno);
  }
  const std::string options = "size=" + std::to_string(sizeKb) + "k";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    return std::string("tmpfs: ") + std::strerror(errno);
  }
  return {};
}

// In a child only: makes the tmpfs on `folder` read-only.
inline std::string RemountReadOnly(const std::string& folder) {
  if (::mount("tmpfs", folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    return std::string("remount: ") + std::strerror(errno);
  }
  return {};
}

// In a child only: files may not grow beyond `bytes`; writing past it fails
// with EFBIG instead of killing the process.
inline void LimitFileSize(rlim_t bytes) {
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace tesmo::test
