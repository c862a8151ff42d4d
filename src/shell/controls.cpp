/*
 * Small painted widgets for the window: colour surfaces, picture buttons, an overlay that ANDs a
 * colour into what lies under it, an overlay that draws a border, and a view of the icon at actual
 * size. KeyboardControl underlies the surfaces and buttons: it starts unfocusable, becomes
 * reachable by Tab and click once a press handler is given, turns Space and Return into primary or
 * secondary presses and arrows into onArrow, and tracks whether its focus ring should show. Each
 * subclass's paintEvent calls PaintFocus last, so the inverting ring lies over its content.
 */
#include "shell/controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace tesmo {

namespace {
QColor Qc(Colour c) {
  return QColor::fromRgb(ToArgb(c));
}

// A press goes to the control's handler, or on to the window without one.
void ReportPress(const std::function<void(Qt::MouseButton)>& onPress, QMouseEvent* e) {
  // An ignored press propagates to the parent widget, so a surface without a handler leaves the
  // click to the window.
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
  // With width 2 the outer ring is drawn on r and the inner ring on r shrunk by one on each side;
  // the light right edge starts one row down so the top-right corner stays dark, while the light
  // bottom row overwrites the bottom-left corner.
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

KeyboardControl::KeyboardControl(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

void KeyboardControl::SetKeyboardReachable(std::function<void(KeyboardPress)> press) {
  press_ = std::move(press);
  // Only once a handler exists does the control take focus, from Tab or a click.
  setFocusPolicy(Qt::StrongFocus);
}

void KeyboardControl::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
  // The keypad modifier is ignored so the number pad's Enter counts; any Ctrl, Alt or Meta makes a
  // key not plain, and it goes on to the window.
  const bool plain = (e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
  if (plain && press_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
    e->accept();
    // Auto-repeats are accepted but not passed on, so Space held down gives one press; Shift
    // chooses the secondary press.
    if (!e->isAutoRepeat()) press_(shift ? KeyboardPress::kSecondary : KeyboardPress::kPrimary);
    return;
  }
  if (plain && !shift && onArrow &&
      (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
    e->accept();
    onArrow(static_cast<Qt::Key>(key));
    return;
  }
  e->ignore();  // on to the window
}

// Keyboard reasons show the ring, a window switch or popup keeps the earlier state, mouse and menu
// bar hide it; any other reason gives false.
bool FocusShowsFor(Qt::FocusReason reason, bool wasShown) {
  switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:  // an arrow moved it
      return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
      return wasShown;
    case Qt::MouseFocusReason:
    case Qt::MenuBarFocusReason:
    case Qt::NoFocusReason:
      return false;
  }
  return false;
}

void KeyboardControl::focusInEvent(QFocusEvent* e) {
  focusShown_ = FocusShowsFor(e->reason(), focusShown_);
  if (focusShown_) update();
  QWidget::focusInEvent(e);
}

void KeyboardControl::focusOutEvent(QFocusEvent* e) {
  // A dialog or another window taking the focus keeps the ring for the return.
  const bool away = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
  if (focusShown_) update();
  if (!away) focusShown_ = false;
  QWidget::focusOutEvent(e);
}

void KeyboardControl::PaintFocus(QPainter& p) const {
  if (focusShown_ && hasFocus()) DrawFocusRing(p, rect());
}

void DrawFocusRing(QPainter& p, const QRect& r) {
  // The ring sits 2 pixels inside r at the top and left and 3 at the right and bottom: a 20×20
  // rect at the origin gives a ring from (2,2) to (16,16). The canvas widget widens its rect by
  // the same amounts so the ring lands on its frame line.
  const QRect ring = r.adjusted(2, 2, -3, -3);
  if (ring.width() <= 0 || ring.height() <= 0) return;
  p.save();
  // XOR with white inverts each pixel's RGB, and a second pass would undo it, hence each pixel is
  // visited once.
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  const QColor invert = Qt::white;
  // Every other pixel round the ring, each pixel once.
  auto dot = [&](int x, int y, int i) {
    if (i % 2 == 0) p.fillRect(x, y, 1, 1, invert);
  };
  int i = 0;
  for (int x = ring.left(); x <= ring.right(); ++x) dot(x, ring.top(), i++);
  for (int y = ring.top() + 1; y <= ring.bottom(); ++y) dot(ring.right(), y, i++);
  for (int x = ring.right() - 1; x >= ring.left(); --x) dot(x, ring.bottom(), i++);
  // Stopping above ring.top() skips the corner the top edge drew; the counter runs on round the
  // corners, so the dots alternate along the whole ring.
  for (int y = ring.bottom() - 1; y > ring.top(); --y) dot(ring.left(), y, i++);
  p.restore();
}

ColourSurface::ColourSurface(QWidget* parent, Colour colour, int frameWidth)
    : KeyboardControl(parent), colour_(colour), frameWidth_(frameWidth) {}

void ColourSurface::SetColour(Colour c) {
  // The same colour again causes no repaint.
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
  // A picture replaces the flat colour: it sits on white, offset so it begins inside the frame.
  if (picture_.isNull()) {
    p.fillRect(rect(), Qc(colour_));
  } else {
    p.fillRect(rect(), Qt::white);
    p.drawPixmap(QPoint(frameWidth_, frameWidth_), picture_);
  }
  if (frameWidth_ > 0) DrawSunkenFrame(p, rect(), frameWidth_);
  PaintFocus(p);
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
    : KeyboardControl(parent), picture_(QPixmap::fromImage(picture)) {  // none: a blank button
  setMouseTracking(true);
}

void ImageButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Drawn at its own size; enlarged by the device pixel ratio without smoothing.
  if (!picture_.isNull()) p.drawPixmap(rect(), picture_);
  PaintFocus(p);
}

void ImageButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) pressed_ = true;
  e->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // A click needs a left press and a left release on the button; releasing after dragging off the
  // button gives none.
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
  // AND raster op: each pixel keeps only the bits set in the colour, so white leaves it as it is
  // and black clears it.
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
  // The strips do not overlap: top and bottom span the full width, the sides fill only the height
  // between them.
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

// Reads kIconSize by kIconSize pixels of image, comparing each before writing, so update() runs
// only when some pixel differs.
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
  // Without smoothing, scaling for the device pixel ratio keeps each icon pixel a sharp block.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRect(0, 0, kIconSize, kIconSize), image_);
}

}  // namespace tesmo
