// Figures for dragging a floating block over the canvas widget: the time the
// window spends per pointer move (the canvas's bookkeeping and the window's
// refresh, without painting, then with painting), and the process's peak
// memory, for a small block and for the largest block a paste allows.
// Runs on the offscreen platform.
#include <sys/resource.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "shell/main_window.h"

using namespace tesmo;
using Clock = std::chrono::steady_clock;

namespace {

// A clipboard that always holds one picture of the given size.
class PictureClipboard : public Clipboard {
 public:
  explicit PictureClipboard(int side) : side_(side) {}
  void PutPicture(const Bitmap&) override {}
  void VisitPictures(const OfferTaker& take) override {
    ClipboardOffer offer;
    offer.kind = ClipboardOffer::Kind::kImage;
    offer.image = BitmapToImage(Bitmap(side_, side_, 0x000000FF));
    take(offer);
  }

 private:
  int side_;
};

// Cancels every dialog and answers every message box with OK.
class SilentDialogs : public Dialogs {
 public:
  std::optional<QString> AskSavePath(const QString&, const FileFilter&) override {
    return std::nullopt;
  }
  std::optional<QString> AskOpenPath(const QString&, const FileFilter&) override {
    return std::nullopt;
  }
  std::optional<Colour> AskColour(Colour) override { return std::nullopt; }
  using Dialogs::Ask;
  Answer Ask(const QString&, const QString&, MessageButtons, MessageIcon,
             const ButtonTexts&) override {
    return Answer::kOk;
  }
};

void Send(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Drag(int side, int moves) {
  SilentDialogs dialogs;
  PictureClipboard clipboard(side);
  MainWindow w(QString(), ShellServices{&dialogs, &clipboard, nullptr});
  w.show();
  QApplication::processEvents();
  w.PressKey(Key::kV, {});  // the block floats at cell (1, 1), outer corner (9, 9)
  CanvasWidget* canvas = w.canvas();
  Send(canvas, QEvent::MouseButtonPress, QPointF(21, 21), Qt::LeftButton, Qt::LeftButton);
  QApplication::processEvents();
  for (bool paint : {false, true}) {
    const auto t0 = Clock::now();
    for (int i = 0; i < moves; ++i) {
      // Over the block, back and forth by one cell: the block moves every time.
      const double x = 21 + (i % 2 == 0 ? 12 : 0);
      Send(canvas, QEvent::MouseMove, QPointF(x, 21), Qt::NoButton, Qt::LeftButton);
      if (paint) canvas->repaint();
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / moves;
    std::printf("block %4d x %-4d  %-18s %8.1f us per move\n", side, side,
                paint ? "(with painting):" : "(bookkeeping):", us);
  }
  Send(canvas, QEvent::MouseButtonRelease, QPointF(21, 21), Qt::LeftButton, Qt::NoButton);
  std::printf("block %4d x %-4d  peak memory so far: %ld KiB\n", side, side, PeakKiB());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir dataHome;
  qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
  QApplication app(argc, argv);
  Drag(4, 2000);
  Drag(kMaxPasteSide, 2000);
  return 0;
}
