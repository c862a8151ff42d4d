// Starts a program and prints how many milliseconds passed from just before it
// was started to the first picture it drew into its window, for startup.sh.
//
// "Drawn" is the X server's own record: a DAMAGE object on every new top-level
// window reports the first time anything is drawn into it. Toolkits that leave
// a window's background empty (Qt does) draw nothing until their first frame
// is flushed, so that report is the first painted frame, whatever the program.
// The window is recognised by a piece of its title. Nothing polls: the program
// under test has the processor to itself but for this one waiting process.
//
// Usage: first_frame TITLE_PIECE PROGRAM [ARGUMENT...]
// Prints three numbers in milliseconds on success: the time to the first
// frame, the processor time the program had used by then (all its threads),
// and the time its threads had waited for a processor while ready to run
// (Linux's /proc/PID/task/*/schedstat; -1 where there is none). Exit status 1
// and a message when no such window was drawn within 30 seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A window may be gone by the time we look at it; that is not our failure.
int IgnoreErrors(Display*, XErrorEvent*) {
  return 0;
}

std::string Property(Display* dpy, Window w, Atom name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(dpy, w, name, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr) {
    if (format == 8) value.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
  }
  return value;
}

bool TitleHas(Display* dpy, Window w, const char* piece) {
  static const Atom netName = XInternAtom(dpy, "_NET_WM_NAME", False);
  return Property(dpy, w, netName).find(piece) != std::string::npos ||
         Property(dpy, w, XA_WM_NAME).find(piece) != std::string::npos;
}

// Processor time used and time spent waiting for a processor, in
// milliseconds, summed over the threads of process `pid`.
bool SchedulerTimes(pid_t pid, double& runMs, double& waitMs) {
  runMs = waitMs = 0;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "schedstat");
    unsigned long long run = 0, wait = 0;
    if (in >> run >> wait) {
      runMs += static_cast<double>(run) / 1e6;
      waitMs += static_cast<double>(wait) / 1e6;
      any = true;
    }
  }
  return any;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s TITLE_PIECE PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const char* piece = argv[1];
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "first_frame: cannot open the display\n");
    return 2;
  }
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
    std::fprintf(stderr, "first_frame: the X server has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(dpy);
  // Every top-level window is announced to us before anything can draw in it.
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  const double start = NowMs();
  const pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    close(ConnectionNumber(dpy));
    execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    _exit(127);
  }

  double drawn = -1, runMs = -1, waitMs = -1;
  const int fd = ConnectionNumber(dpy);
  while (drawn < 0 && NowMs() - start < 30000) {
    if (XPending(dpy) == 0) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 100);
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        std::fprintf(stderr, "first_frame: %s ended before drawing its window\n", argv[2]);
        return 1;
      }
      continue;
    }
    XEvent ev;
    XNextEvent(dpy, &ev);
    if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
      XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportNonEmpty);
      XFlush(dpy);
    } else if (ev.type == damageEvent + XDamageNotify) {
      const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(ev);
      const double at = NowMs();
      if (TitleHas(dpy, d.drawable, piece)) {
        drawn = at;
        if (!SchedulerTimes(child, runMs, waitMs)) runMs = waitMs = -1;
      } else {
        XDamageSubtract(dpy, d.damage, None, None);  // tell us about the next drawing too
      }
    }
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  XCloseDisplay(dpy);
  if (drawn < 0) {
    std::fprintf(stderr, "first_frame: no window titled \"%s\" was drawn\n", piece);
    return 1;
  }
  std::printf("%.3f %.3f %.3f\n", drawn - start, runMs, waitMs);
  return 0;
}
