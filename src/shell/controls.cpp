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

ColourBox::ColourBox(QWidget* parent, Colour colour, bool bordered)
    : QWidget(parent), colour_(colour), bordered_(bordered) {
  setFocusPolicy(Qt::NoFocus);
}

void ColourBox::SetColour(Colour c) {
  if (c == colour_) return;
  colour_ = c;
  update();
}

void ColourBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qc(colour_));
  if (bordered_) DrawSunkenFrame(p, rect(), 1);
}

void ColourBox::mousePressEvent(QMouseEvent* e) {
  ReportPress(onPress, e);
}

// The second press of a double click is no press of its own: a colour is
// chosen once, and a dialog opened by the first press is not opened again.
void ColourBox::mouseDoubleClickEvent(QMouseEvent* e) {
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

SunkenSurface::SunkenSurface(QWidget* parent, Colour background)
    : QWidget(parent), background_(background) {
  setFocusPolicy(Qt::NoFocus);
}

void SunkenSurface::SetPicture(const QPixmap& p) {
  picture_ = p;
  update();
}

void SunkenSurface::SetBackground(Colour c) {
  if (c == background_) return;
  background_ = c;
  update();
}

void SunkenSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect inner = rect().adjusted(2, 2, -2, -2);
  if (picture_.isNull()) {
    p.fillRect(inner, Qc(background_));
  } else {
    p.fillRect(inner, Qt::white);
    p.drawPixmap(inner.topLeft(), picture_);
  }
  DrawSunkenFrame(p, rect(), 2);
}

void SunkenSurface::mousePressEvent(QMouseEvent* e) {
  ReportPress(onPress, e);
}

void SunkenSurface::mouseDoubleClickEvent(QMouseEvent* e) {
  e->ignore();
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
