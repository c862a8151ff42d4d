// Tesmo: an editor for 32×32 icons.

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>
#endif

#include "files/picture_import.h"
#include "shell/main_window.h"
#include "tesmo/version.h"

#ifndef _WIN32
namespace {

int g_termPipe[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const auto n = ::write(g_termPipe[1], &byte, 1);
}

// A logout or `kill` asks the window to close the ordinary way, so the close
// handling (the link mode's hand-over among it) still runs.
void CloseOnTerminate(QWidget& window) {
  if (::pipe(g_termPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_termPipe[0], QSocketNotifier::Read, &window);
  QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
    char byte;
    [[maybe_unused]] const auto n = ::read(g_termPipe[0], &byte, 1);
    window.close();
  });
  struct sigaction sa {};
  sa.sa_handler = OnTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace
#endif

int main(int argc, char** argv) {
  // Two exact single arguments answer without opening a window (and without a
  // display); anything else is the command-line text of the editor.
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
  QStringList args;
  for (int i = 1; i < argc; ++i) args << tesmo::PathFromLocalBytes(QByteArray(argv[i]));
  const QString commandLine = tesmo::CommandLineText(args);
  tesmo::MainWindow window(commandLine);
#ifndef _WIN32
  CloseOnTerminate(window);
#endif
  window.show();
  return app.exec();
}
