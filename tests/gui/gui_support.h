#pragma once
// Shared pieces of the window tests: fakes for the clipboard and the opener,
// and mouse events sent straight to a control.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <vector>

#include "platform/clipboard.h"
#include "platform/opener.h"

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
  bool Open(const QUrl& url) override {
    opened.push_back(url);
    return result;
  }
};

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
