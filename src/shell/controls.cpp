#include "shell/controls.h"

#include <QMouseEvent>
#include <QPainter>

namespace tesmo {

namespace {
QColor Qc(Colour c) {
  return QColor::fromRgb(ToArgb(c));
}

// A press goes to the control's handler, or on to the window without one.
void ReportPress(const std::function<void(Qt::MouseButton)>& onPress, QMouseEvent* e) {
  if (!onPress) {
    e->ignore();
    return;
  }
  e->accept();
  onPress(e->button());
}
}  // namespace

void DrawSunkenFrame(QPainter& p, const QRect& r, int width) {
  // Outer ring grey above and left, white below and right; the inner ring of
  // a two-pixel frame darker above and left, light grey below and right.
  const QColor outerDark(0x80, 0x80, 0x80), outerLight(0xFF, 0xFF, 0xFF);
  const QColor innerDark(0x40, 0x40, 0x40), innerLight(0xD4, 0xD0, 0xC8);
  for (int i = 0; i < width; ++i) {
    const QRect q = r.adjusted(i, i, -i, -i);
    const QColor dark = i == 0 ? outerDark : innerDark;
    const QColor light = i == 0 ? outerLight : innerLight;
    p.fillRect(QRect(q.left(), q.top(), q.width(), 1), dark);
    p.fillRect(QRect(q.left(), q.top(), 1, q.height()), dark);
    p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), light);
    p.fillRect(QRect(q.right(), q.top() + 1, 1, q.height() - 1), light);
  }
}

ColourSurface::ColourSurface(QWidget* parent, Colour colour, int frameWidth)
    : QWidget(parent), colour_(colour), frameWidth_(frameWidth) {
  setFocusPolicy(Qt::NoFocus);
}

void ColourSurface::SetColour(Colour c) {
  if (c == colour_) return;
  colour_ = c;
  update();
}

void ColourSurface::SetPicture(const QPixmap& p) {
  picture_ = p;
  update();
}

void ColourSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (picture_.isNull()) {
    p.fillRect(rect(), Qc(colour_));
  } else {
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(QPoint(frameWidth_, frameWidth_), picture_);
  }
  if (frameWidth_ > 0) DrawSunkenFrame(p, rect(), frameWidth_);
}

void ColourSurface::mousePressEvent(QMouseEvent* e) {
  ReportPress(onPress, e);
}

// The second press of a double click is no press of its own: a colour is
// chosen once, and a dialog opened by the first press is not opened again.
void ColourSurface::mouseDoubleClickEvent(QMouseEvent* e) {
  e->ignore();
}

ImageButton::ImageButton(QWidget* parent, const QImage& picture)
    : QWidget(parent), picture_(QPixmap::fromImage(picture)) {  // none: a blank button
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

void ImageButton::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  // Drawn at its own size; enlarged by the device pixel ratio without smoothing.
  p.drawPixmap(rect(), picture_);
}

void ImageButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
  e->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool click = pressed_ && rect().contains(e->position().toPoint());
  pressed_ = false;
  if (click && onClick) onClick();
}

void ImageButton::mouseMoveEvent(QMouseEvent* e) {
  if (onHover) onHover();
  e->accept();
}

MaskOverlay::MaskOverlay(QWidget* parent, Colour colour) : QWidget(parent), colour_(colour) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void MaskOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
  p.fillRect(rect(), Qc(colour_));
}

FrameOverlay::FrameOverlay(QWidget* parent, Colour colour, int borderWidth)
    : QWidget(parent), colour_(colour), borderWidth_(borderWidth) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void FrameOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor c = Qc(colour_);
  const int w = width(), h = height(), b = borderWidth_;
  p.fillRect(0, 0, w, b, c);
  p.fillRect(0, h - b, w, b, c);
  p.fillRect(0, b, b, h - 2 * b, c);
  p.fillRect(w - b, b, b, h - 2 * b, c);
}

ActualSizeView::ActualSizeView(QWidget* parent)
    : QWidget(parent), image_(kIconSize, kIconSize, QImage::Format_RGB32) {
  image_.fill(Qt::white);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void ActualSizeView::SetImage(const Image32& image) {
  bool changed = false;
  for (int y = 0; y < kIconSize; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
    for (int x = 0; x < kIconSize; ++x) {
      const QRgb v = ToArgb(image.at(x, y));
      if (line[x] != v) {
        line[x] = v;
        changed = true;
      }
    }
  }
  if (changed) update();
}

void ActualSizeView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(0, 0, kIconSize, kIconSize), image_);
}

}  // namespace tesmo
