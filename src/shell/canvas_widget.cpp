#include "shell/canvas_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/raster.h"

namespace tesmo {

namespace {

constexpr QRgb kBandColour = ToArgb(0x008080FF);
constexpr QRgb kBlockBorder = ToArgb(0x00000000);
constexpr QRgb kBlockMargin = ToArgb(kWhite);
constexpr QRgb kBlockGrid = ToArgb(kGridColour);
constexpr QRgb kFrameColour = ToArgb(0x00000000);
const QRect kDrawingArea(0, 0, kCanvasSize, kCanvasSize);

QRect ToQRect(const CanvasRect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}

// Dash-dot: a dash of 6, a gap of 2, a dot, a gap of 2.
bool DashDotOn(int i) {
  const int k = i % 11;
  return k < 6 || k == 8;
}
bool DotOn(int i) {
  return i % 2 == 0;
}

void Invert(QImage& img, const QRect& clip, int x, int y) {
  if (!clip.contains(x, y)) return;
  auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
  line[x] ^= 0x00FFFFFF;
}

// The line preview: one pixel per step along the longer axis, every other
// pixel inverted.
void InvertDottedLine(QImage& img, const QRect& clip, int x0, int y0, int x1, int y1) {
  int i = 0;
  TraceLine(x0, y0, x1, y1, [&](int x, int y) {
    if (DotOn(i++)) Invert(img, clip, x, y);
  });
}

// The rectangle rubber band: its outline pixels in order round the rectangle,
// each visited once, the dash-dot pattern running along them.
void InvertDashDotRect(QImage& img, const QRect& clip, const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
  int i = 0;
  auto put = [&](int x, int y) {
    if (DashDotOn(i++)) Invert(img, clip, x, y);
  };
  for (int x = l; x <= rr; ++x) put(x, t);
  for (int y = t + 1; y <= b; ++y) put(rr, y);
  if (b > t) {
    for (int x = rr - 1; x >= l; --x) put(x, b);
  }
  if (rr > l) {
    for (int y = b - 1; y > t; --y) put(l, y);
  }
}

// The oval rubber band: Qt strokes the dash-dot outline into a mask first, so
// no pixel is inverted twice where the stroke's segments meet.
void InvertDashDotOval(QImage& img, const QRect& clip, const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  QImage mask(r.size(), QImage::Format_RGB32);
  mask.fill(Qt::black);
  {
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(Qt::white, 0, Qt::DashDotLine);
    p.setPen(pen);
    p.drawEllipse(QRect(0, 0, r.width() - 1, r.height() - 1));
  }
  const QRect area = clip.intersected(r);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - r.top()));
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      if ((m[x - r.left()] & 0xFFFFFF) != 0) line[x] ^= 0x00FFFFFF;
    }
  }
}

void OutlineRect(QImage& img, const QRect& clip, const QRect& r, QRgb c) {
  auto put = [&](int x, int y) {
    if (clip.contains(x, y)) reinterpret_cast<QRgb*>(img.scanLine(y))[x] = c;
  };
  for (int x = r.left(); x <= r.right(); ++x) {
    put(x, r.top());
    put(x, r.bottom());
  }
  for (int y = r.top() + 1; y < r.bottom(); ++y) {
    put(r.left(), y);
    put(r.right(), y);
  }
}

QRect LineFootprint(const LineOverlay& l) {
  return QRect(QPoint(std::min(l.x1, l.x2), std::min(l.y1, l.y2)),
               QPoint(std::max(l.x1, l.x2), std::max(l.y1, l.y2)));
}

bool SameLine(const LineOverlay& a, const LineOverlay& b) {
  return a.visible == b.visible && a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

}  // namespace

int CoreButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return kButtonLeft;
    case Qt::RightButton:
      return kButtonRight;
    case Qt::MiddleButton:
      return kButtonMiddle;
    default:
      return 0;
  }
}

int CoreButtons(Qt::MouseButtons b) {
  return ((b & Qt::LeftButton) ? kButtonLeft : 0) | ((b & Qt::RightButton) ? kButtonRight : 0) |
         ((b & Qt::MiddleButton) ? kButtonMiddle : 0);
}

int CoreShift(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? kShiftKey : 0) | ((m & Qt::ControlModifier) ? kCtrlKey : 0) |
         ((m & Qt::AltModifier) ? kAltKey : 0);
}

CanvasWidget::CanvasWidget(QWidget* parent, Editor& editor)
    : QWidget(parent), editor_(editor), composed_(kCanvasSize, kCanvasSize, QImage::Format_RGB32) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setAcceptDrops(true);
  setFocusPolicy(Qt::NoFocus);
  shown_ = CaptureOverlays();
}

CanvasWidget::OverlayState CanvasWidget::CaptureOverlays() const {
  OverlayState s;
  s.bandX = ToQRect(editor_.shapeX());
  s.bandY = ToQRect(editor_.shapeY());
  s.shape1 = editor_.Shape1;
  s.line1 = editor_.Line1;
  const FloatingBlock& f = editor_.floating;
  s.floatVisible = f.visible;
  if (f.visible) {
    s.floatRect = QRect(f.outerLeft(), f.outerTop(), f.outerWidth(), f.outerHeight());
    s.floatRevision = f.revision;
  }
  return s;
}

namespace {
// The pixels an outline overlay covers: its four edges only.
QRegion Edges(const QRect& r) {
  if (r.isEmpty()) return QRegion();
  QRegion g(r.left(), r.top(), r.width(), 1);
  g += QRect(r.left(), r.bottom(), r.width(), 1);
  g += QRect(r.left(), r.top(), 1, r.height());
  g += QRect(r.right(), r.top(), 1, r.height());
  return g;
}
}  // namespace

void CanvasWidget::SyncWithEditor() {
  lastDamage_ = ToQRect(editor_.TakeDamage()).intersected(kDrawingArea);
  QRegion dirty(lastDamage_);
  const OverlayState now = CaptureOverlays();
  if (now.bandX != shown_.bandX) dirty += Edges(shown_.bandX) + Edges(now.bandX);
  if (now.bandY != shown_.bandY) dirty += Edges(shown_.bandY) + Edges(now.bandY);
  if (!(now.shape1 == shown_.shape1)) {
    auto rect = [](const ShapeOverlay& s) {
      return s.visible ? QRect(s.left, s.top, s.width, s.height) : QRect();
    };
    dirty += QRegion(rect(shown_.shape1)) + QRegion(rect(now.shape1));
  }
  if (!SameLine(now.line1, shown_.line1)) {
    if (shown_.line1.visible) dirty += LineFootprint(shown_.line1);
    if (now.line1.visible) dirty += LineFootprint(now.line1);
  }
  if (now.floatVisible != shown_.floatVisible || now.floatRect != shown_.floatRect ||
      now.floatRevision != shown_.floatRevision) {
    dirty += QRegion(shown_.floatRect) + QRegion(now.floatRect);
  }
  shown_ = now;
  dirty &= QRegion(kDrawingArea);
  lastRepaint_ = dirty;
  if (!dirty.isEmpty()) update(dirty.translated(kFrame, kFrame));
}

QRect CanvasWidget::VisibleBlock() const {
  if (!editor_.IsFloating()) return QRect();
  const FloatingBlock& f = editor_.floating;
  return QRect(f.outerLeft(), f.outerTop(), f.outerWidth(), f.outerHeight())
      .intersected(kDrawingArea);
}

void CanvasWidget::Compose(const QRect& areaIn) {
  const QRect area = areaIn.intersected(kDrawingArea);
  if (area.isEmpty()) return;
  const Canvas& canvas = editor_.canvas();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(composed_.scanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) line[x] = ToArgb(canvas.at(x, y));
  }
  // Back to front: the two bands, the line preview, the rubber band, the block.
  OutlineRect(composed_, area, ToQRect(editor_.shapeX()), kBandColour);
  OutlineRect(composed_, area, ToQRect(editor_.shapeY()), kBandColour);
  const LineOverlay& l = editor_.Line1;
  if (l.visible) InvertDottedLine(composed_, area, l.x1, l.y1, l.x2, l.y2);
  const ShapeOverlay& s = editor_.Shape1;
  if (s.visible) {
    const QRect r(s.left, s.top, s.width, s.height);
    if (s.shape == 2) {
      InvertDashDotOval(composed_, area, r);
    } else {
      InvertDashDotRect(composed_, area, r);
    }
  }
  const FloatingBlock& f = editor_.floating;
  if (f.visible) {
    const QRect outer(f.outerLeft(), f.outerTop(), f.outerWidth(), f.outerHeight());
    const QRect part = outer.intersected(area);
    // Squares start 3 pixels inside the outer corner: border, then 2 of margin.
    const int sx0 = outer.left() + 3, sy0 = outer.top() + 3;
    const int sw = kCellPitch * f.pixels.width, sh = kCellPitch * f.pixels.height;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(composed_.scanLine(y));
      const int ly = y - outer.top();
      const bool borderRow = ly == 0 || ly == outer.height() - 1;
      const int qy = y - sy0;
      for (int x = part.left(); x <= part.right(); ++x) {
        const int lx = x - outer.left();
        QRgb c;
        if (borderRow || lx == 0 || lx == outer.width() - 1) {
          c = kBlockBorder;
        } else {
          const int qx = x - sx0;
          if (qx < 0 || qy < 0 || qx >= sw || qy >= sh) {
            c = kBlockMargin;
          } else if (qx % kCellPitch == kCellPitch - 1 || qy % kCellPitch == kCellPitch - 1) {
            c = kBlockGrid;
          } else {
            c = ToArgb(f.pixels.at(qx / kCellPitch, qy / kCellPitch));
          }
        }
        line[x] = c;
      }
    }
  }
}

QImage CanvasWidget::composedImage() {
  Compose(kDrawingArea);
  return composed_;
}

void CanvasWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect area = e->rect().translated(-kFrame, -kFrame).intersected(kDrawingArea);
  Compose(area);
  if (!area.isEmpty()) p.drawImage(area.translated(kFrame, kFrame), composed_, area);
  // The flat one-pixel frame.
  const QRect outer = rect();
  if (!QRect(kFrame, kFrame, kCanvasSize, kCanvasSize).contains(e->rect())) {
    const QColor fc = QColor::fromRgb(kFrameColour);
    p.fillRect(QRect(0, 0, outer.width(), 1), fc);
    p.fillRect(QRect(0, outer.height() - 1, outer.width(), 1), fc);
    p.fillRect(QRect(0, 0, 1, outer.height()), fc);
    p.fillRect(QRect(outer.width() - 1, 0, 1, outer.height()), fc);
  }
}

void CanvasWidget::AfterCoreCall() {
  // The window's refresh brings the canvas up to date along with its own views.
  if (afterEvent) {
    afterEvent();
  } else {
    SyncWithEditor();
  }
}

CanvasWidget::CanvasPoint CanvasWidget::ToCanvas(QPointF widgetPos) {
  CanvasPoint c;
  c.pos = widgetPos - QPointF(kFrame, kFrame);
  c.onDrawingArea =
      c.pos.x() >= 0 && c.pos.y() >= 0 && c.pos.x() < kCanvasSize && c.pos.y() < kCanvasSize;
  if (c.onDrawingArea) {
    // At fractional scale factors a position inside the last pixel column
    // (383.5 and on) would round into cell 32: keep it on the pixel it is over.
    c.pos = QPointF(std::min(c.pos.x(), kCanvasSize - 1.0), std::min(c.pos.y(), kCanvasSize - 1.0));
  }
  return c;
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  e->accept();
  const int button = CoreButton(e->button());
  if (button == 0 || blockDrag_) return;
  const CanvasPoint at = ToCanvas(e->position());
  // A press on the frame line, or a further button pressed off the drawing
  // area during a gesture, is not a press on the canvas: nothing anchors at
  // cell 32 or -1, nothing is dropped or lifted.
  if (!at.onDrawingArea) return;
  const QPointF p = at.pos;
  const QPoint px(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  pressHeld_ = true;
  if (editor_.IsFloating() && VisibleBlock().contains(px)) {
    // A press on the block itself: its own coordinates start inside its border.
    const FloatingBlock& f = editor_.floating;
    editor_.FloatMouseDown(p.x() - (f.outerLeft() + 1), p.y() - (f.outerTop() + 1));
    blockDrag_ = true;
  } else {
    const bool wasFloating = editor_.IsFloating();
    editor_.MouseDown(button, CoreShift(e->modifiers()), p.x(), p.y());
    // A press inside a selection frame lifts it, and the drag starts at once.
    if (!wasFloating && editor_.IsFloating()) blockDrag_ = true;
  }
  AfterCoreCall();
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  const CanvasPoint at = ToCanvas(e->position());
  const QPointF p = at.pos;
  if (blockDrag_) {
    // Only drag-overs on the block or on the canvas move the block; off the
    // drawing area (frame, rest of the window, beyond it) it stays where the
    // canvas last put it, and a drop writes it there.
    if (!editor_.IsFloating() || !at.onDrawingArea) return;
    const QPoint px(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    const FloatingBlock& f = editor_.floating;
    if (VisibleBlock().contains(px)) {
      editor_.FloatDragOver(p.x() - (f.outerLeft() + 1), p.y() - (f.outerTop() + 1));
    } else {
      editor_.CanvasDragOver(p.x(), p.y());
    }
  } else {
    // Without a press of its own under way the canvas sees only moves over
    // its drawing area; during one, moves beyond it count too (a gesture
    // keeps its last shape inside, the readout shows where the pointer is).
    if (!at.onDrawingArea && !pressHeld_) return;
    editor_.MouseMove(CoreButtons(e->buttons()), CoreShift(e->modifiers()), p.x(), p.y());
  }
  AfterCoreCall();
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  const bool lastButton = CoreButtons(e->buttons()) == 0;
  if (lastButton) pressHeld_ = false;
  if (blockDrag_) {
    // The drag ends with the last button; the block stays where it is.
    if (lastButton) blockDrag_ = false;
    return;
  }
  const int button = CoreButton(e->button());
  if (button == 0) return;
  // Wherever it happens, a release ends a gesture (a frame press started none).
  const QPointF p = ToCanvas(e->position()).pos;
  editor_.MouseUp(button, CoreShift(e->modifiers()), p.x(), p.y());
  AfterCoreCall();
}

void CanvasWidget::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CanvasWidget::dropEvent(QDropEvent* e) {
  if (!e->mimeData()->hasUrls()) return;
  e->acceptProposedAction();
  if (onFilesDropped) onFilesDropped(e->mimeData());
}

}  // namespace tesmo
