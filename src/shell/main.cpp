// Tesmo: an editor for 32×32 icons.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <functional>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#else
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <QSessionManager>
#endif

#include "document/paths.h"
#include "shell/main_window.h"
#include "tesmo/version.h"

#ifndef _WIN32
namespace {

// Written by the signal handler, read by the event loop. Close-on-exec: the
// programs the editor starts (the help page's viewer) must not inherit it.
int terminatePipe[2] = {-1, -1};

void OnTerminate(int) {
  // A handler may interrupt code that is about to look at errno.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(terminatePipe[1], &byte, 1);
  errno = saved;
}

// A logout or `kill` asks the window to close the ordinary way, so the close
// handling (the link mode's hand-over among it) still runs. The handlers are
// installed before the window is built; a signal that comes earlier than the
// window waits in the pipe until ConnectTerminate.
bool InstallTerminateHandlers() {
  if (::pipe2(terminatePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction sa {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  return true;
}

void ConnectTerminate(QWidget& window, const std::function<void()>& onTerminate) {
  auto* notifier = new QSocketNotifier(terminatePipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [onTerminate] {
    char bytes[16];
    while (::read(terminatePipe[0], bytes, sizeof bytes) > 0) {
    }
    onTerminate();
  });
}

}  // namespace
#endif

#ifdef _WIN32
namespace {

// A program of the Windows subsystem starts without a console, so --help and
// --version would print into nothing when typed at a command prompt: they
// write to the console of the program that started this one, unless their
// output already goes somewhere (a file, a pipe).
void AnswerOnStartingConsole() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
    return;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    [[maybe_unused]] FILE* console = std::freopen("CONOUT$", "w", stdout);
  }
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // Two exact single arguments answer without opening a window (and without a
  // display); anything else is the command-line text of the editor.
#ifdef _WIN32
  if (argc == 2 &&
      (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    AnswerOnStartingConsole();
  }
#endif
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    // The version as the package and tesmo-convert give it (the banner's
    // two-digit minor number is the window's own way of showing it).
    std::printf("Tesmo %s\n", tesmo::kVersionText);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::printf(
        "Usage: tesmo [PICTURE | rapo]\n"
        "An editor for 32x32 icons.\n"
        "  PICTURE   open this picture (ICO, BMP, JPEG, GIF or PNG) as the icon\n"
        "  rapo      link mode: hand the icon to the companion map program on close\n"
        "  --help    show this text\n"
        "  --version show the version\n");
    return 0;
  }
#ifndef _WIN32
  // First of all, so that a SIGTERM at any moment of the start-up waits for
  // the window and then closes it the ordinary way.
  const bool terminateHandled = InstallTerminateHandlers();
#endif
  QApplication app(argc, argv);

  // Tesmo's own texts are always Japanese; Qt's standard texts (dialog
  // buttons, file dialogs) follow the user's locale.
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTranslator);
  }

  // The arguments exactly as the system gave them: a file name that is not
  // valid UTF-8 must still name its file.
  const QString commandLine = tesmo::CommandLineText(tesmo::ProgramArgumentPaths(argc, argv));
  tesmo::MainWindow window(commandLine);
  bool closing = false;
  bool shown = false;
#ifndef _WIN32
  // The close handling runs for a window not shown yet too; such a window is
  // never shown afterwards.
  if (terminateHandled) {
    ConnectTerminate(window, [&] {
      closing = true;
      window.close();
      if (!shown) QCoreApplication::quit();
    });
  }
#else
  // Signing out or shutting down asks the programs first (WM_QUERYENDSESSION)
  // and then ends them without closing their windows: the window is closed
  // while it is asked, so that the close handling (the link mode's hand-over
  // among it) still runs. It never refuses the end of the session.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&](QSessionManager&) {
    closing = true;
    window.close();
    if (!shown) QCoreApplication::quit();
  });
#endif
  // The import of a picture named on the command line runs in the event loop,
  // not inside the window's construction, and its question still comes before
  // the window is first shown.
  QTimer::singleShot(0, &window, [&] {
    if (!closing) window.OpenCommandLinePicture();
    if (closing) {
      QCoreApplication::quit();
      return;
    }
    shown = true;
    window.show();
  });
  return app.exec();
}
