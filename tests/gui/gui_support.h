#pragma once
// Shared pieces of the window tests: fakes for the clipboard and the opener,
// the window the tests open, and mouse events sent straight to a control.

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clipboard.h"
#include "platform/opener.h"
#include "scripted_dialogs.h"
#include "shell/main_window.h"

namespace tesmo::test {

class FakeClipboard : public Clipboard {
 public:
  std::optional<Bitmap> content;
  // When set to kTooLarge, the clipboard offers data over the paste limit
  // instead of `content`; kNone offers nothing.
  std::optional<ClipboardPicture::Status> forcedStatus;
  int puts = 0;

  void PutPicture(const Bitmap& picture) override {
    ++puts;
    content = picture;
  }
  void VisitPictures(const OfferTaker& take) override {
    ClipboardOffer offer;
    if (forcedStatus) {
      if (*forcedStatus != ClipboardPicture::Status::kTooLarge) return;
      offer.kind = ClipboardOffer::Kind::kTooLong;
      offer.type = QStringLiteral("image/png");
    } else if (content) {
      offer.kind = ClipboardOffer::Kind::kImage;
      offer.image = BitmapToImage(*content);
    } else {
      return;
    }
    take(offer);
  }
};

class RecordingOpener : public Opener {
 public:
  std::vector<QUrl> opened;
  bool result = true;  // false: as on a desktop without an opener
  void Open(const QUrl& url, std::function<void()> failed) override {
    opened.push_back(url);
    // Reported from the event loop, as the real opener does.
    if (!result) QTimer::singleShot(0, &reports_, std::move(failed));
  }

 private:
  QObject reports_;
};

// A scratch folder that is the user's data folder (XDG_DATA_HOME) from its
// making: the data folder a window's start-up prepares goes there.
class ScratchDataHome {
 public:
  ScratchDataHome() { qputenv("XDG_DATA_HOME", folder_.path().toUtf8()); }

 private:
  QTemporaryDir folder_;
};

// A window as a user meets it, with scripted dialogs, a fake clipboard and a
// recording opener: made with the command-line text given, the picture it
// names opened, then shown, as the program does.
struct TestWindow {
  explicit TestWindow(const QString& commandLine = QString())
      : window(commandLine, ShellServices{&dialogs, &clipboard, &opener}) {
    window.OpenCommandLinePicture();
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) qFatal("the window was not exposed");
  }
  // A control by its object name; the test program stops when there is none.
  QWidget* Control(const QString& name) const {
    QWidget* c = window.control(name);
    if (c == nullptr) qFatal("no control %s", qPrintable(name));
    return c;
  }

  ScratchDataHome dataHome;
  ScriptedDialogs dialogs;
  FakeClipboard clipboard;
  RecordingOpener opener;
  MainWindow window;  // last: it uses the members above
};

// The base of a test class whose test functions each drive a window of their
// own: init() opens one, cleanup() closes it. The members below name the open
// window and its fakes.
class WindowTestCase : public QObject {
 protected:
  void Open(const QString& commandLine = QString()) {
    Close();
    open_ = std::make_unique<TestWindow>(commandLine);
    w_ = &open_->window;
    dlg_ = &open_->dialogs;
    clip_ = &open_->clipboard;
    opener_ = &open_->opener;
  }
  void Close() {
    open_.reset();
    w_ = nullptr;
    dlg_ = nullptr;
    clip_ = nullptr;
    opener_ = nullptr;
  }
  QWidget* C(const QString& name) const { return open_->Control(name); }
  QWidget* C(const char* name) const { return C(QString::fromUtf8(name)); }

  MainWindow* w_ = nullptr;
  ScriptedDialogs* dlg_ = nullptr;
  FakeClipboard* clip_ = nullptr;
  RecordingOpener* opener_ = nullptr;

 private:
  std::unique_ptr<TestWindow> open_;
};

// A red picture of width × height saved as `name` in `dir`; its path, or an
// empty string when it could not be written.
inline QString SaveRedPicture(const QTemporaryDir& dir, const QString& name, int width, int height) {
  QImage red(width, height, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  const QString path = dir.filePath(name);
  return red.save(path) ? path : QString();
}

// Drags the local file `path` over `target` and drops it there, as a file
// manager does; whether the drag was accepted.
inline bool DropFile(QWidget* target, const QString& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return enter.isAccepted();
}

// A mouse event delivered through the application (so an ignored event
// travels to the parent, as a real one does).
inline void SendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
  QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton,
                  Qt::MouseButtons held = Qt::NoButton) {
  SendMouse(w, QEvent::MouseButtonPress, pos, b, held | b);
}
inline void Move(QWidget* w, QPointF pos, Qt::MouseButtons held) {
  SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void Release(QWidget* w, QPointF pos, Qt::MouseButton b = Qt::LeftButton,
                    Qt::MouseButtons stillHeld = Qt::NoButton) {
  SendMouse(w, QEvent::MouseButtonRelease, pos, b, stillHeld);
}
inline void Click(QWidget* w, QPointF pos = QPointF(5, 5)) {
  Press(w, pos);
  Release(w, pos);
}

// The widget as painted, at one image pixel per logical pixel.
inline QImage Shot(QWidget* w) {
  return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
inline QRgb Rgb(const QImage& img, int x, int y) {
  return img.pixel(x, y) & 0xFFFFFFu;
}

}  // namespace tesmo::test
