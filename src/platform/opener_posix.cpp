// The desktop's opener outside Windows: xdg-open, started as a child with the
// address as its one argument (no shell). Its exit status says whether an
// application took the address; it is learned from the event loop through a
// process descriptor (pidfd), so the window never waits, and a browser that
// xdg-open runs in the foreground may live on after Tesmo ends.
#ifndef _WIN32

#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <utility>

#include "platform/opener.h"

extern char** environ;

namespace tesmo {

namespace {

// A descriptor that becomes readable when `pid` ends; -1 where the kernel
// has none (before Linux 5.3).
int ProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

void DesktopOpener::Open(const QUrl& url, std::function<void()> failed) {
  const auto report = [this, failed] {
    // Later, not inside the command that asked.
    QTimer::singleShot(0, &watchers_, failed);
  };
  QByteArray program = QByteArrayLiteral("xdg-open");
  QByteArray address = url.toEncoded();
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) {
    report();  // no opener on this desktop
    return;
  }
  const int descriptor = ProcessDescriptor(pid);
  if (descriptor < 0) return;  // cannot watch it: assume it opened
  auto* watcher = new QSocketNotifier(descriptor, QSocketNotifier::Read, &watchers_);
  QObject::connect(watcher, &QSocketNotifier::activated, watcher, [watcher, descriptor, pid, report] {
    int status = 0;
    pid_t done = 0;
    do {
      done = ::waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    watcher->setEnabled(false);
    watcher->deleteLater();
    ::close(descriptor);
    const bool opened = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!opened) report();
  });
}

}  // namespace tesmo

#endif  // _WIN32
