#include "shell/canvas_widget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/raster.h"
#include "shell/controls.h"
#include "shell/qt_input.h"

namespace tesmo {

namespace {

constexpr QRgb kPointerBandColour = ToArgb(0x008080FF);
constexpr QRgb kBlockBorder = ToArgb(0x00000000);
constexpr QRgb kBlockMargin = ToArgb(kWhite);
constexpr QRgb kBlockGrid = ToArgb(kGridColour);
constexpr QRgb kFrameColour = ToArgb(0x00000000);
const QRect kDrawingArea(0, 0, kCanvasSize, kCanvasSize);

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

QRect ToQRect(const CanvasRect& r) {
  return QRect(r.left, r.top, r.width, r.height);
}

// The canvas pixels the line preview may touch.
QRect LineFootprint(const LinePreview& l) {
  const CanvasPoint a = LinePointOfCell(l.from);
  const CanvasPoint b = LinePointOfCell(l.to);
  return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
               QPoint(std::max(a.x, b.x), std::max(a.y, b.y)));
}

}  // namespace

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
  s.columnBand = ToQRect(ColumnBandRect(editor_.pointerCell().column));
  s.rowBand = ToQRect(RowBandRect(editor_.pointerCell().row));
  s.rubberBand = editor_.rubberBand();
  s.linePreview = editor_.linePreview();
  if (const std::optional<FloatingBlock>& block = editor_.floatingBlock()) {
    s.blockRect = ToQRect(block->canvasRect());
    s.blockRevision = block->revision;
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
  if (now.columnBand != shown_.columnBand) {
    dirty += Edges(shown_.columnBand) + Edges(now.columnBand);
  }
  if (now.rowBand != shown_.rowBand) dirty += Edges(shown_.rowBand) + Edges(now.rowBand);
  if (now.rubberBand != shown_.rubberBand) {
    auto rect = [](const std::optional<RubberBand>& band) {
      return band ? ToQRect(RubberBandRect(band->cells)) : QRect();
    };
    dirty += QRegion(rect(shown_.rubberBand)) + QRegion(rect(now.rubberBand));
  }
  if (now.linePreview != shown_.linePreview) {
    if (shown_.linePreview) dirty += LineFootprint(*shown_.linePreview);
    if (now.linePreview) dirty += LineFootprint(*now.linePreview);
  }
  if (now.blockRect != shown_.blockRect || now.blockRevision != shown_.blockRevision) {
    dirty += QRegion(shown_.blockRect) + QRegion(now.blockRect);
  }
  shown_ = now;
  dirty &= QRegion(kDrawingArea);
  lastRepaint_ = dirty;
  if (!dirty.isEmpty()) update(dirty.translated(kFrame, kFrame));
}

void CanvasWidget::ForgetLastRepaint() {
  lastDamage_ = QRect();
  lastRepaint_ = QRegion();
}

QRect CanvasWidget::VisibleBlock() const {
  const std::optional<FloatingBlock>& block = editor_.floatingBlock();
  if (!block) return QRect();
  return ToQRect(block->canvasRect()).intersected(kDrawingArea);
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
  const Cell pointer = editor_.pointerCell();
  OutlineRect(composed_, area, ToQRect(ColumnBandRect(pointer.column)), kPointerBandColour);
  OutlineRect(composed_, area, ToQRect(RowBandRect(pointer.row)), kPointerBandColour);
  if (const std::optional<LinePreview>& line = editor_.linePreview()) {
    const CanvasPoint from = LinePointOfCell(line->from);
    const CanvasPoint to = LinePointOfCell(line->to);
    InvertDottedLine(composed_, area, from.x, from.y, to.x, to.y);
  }
  if (const std::optional<RubberBand>& band = editor_.rubberBand()) {
    const QRect r = ToQRect(RubberBandRect(band->cells));
    if (band->shape == ShapeKind::kEllipse) {
      InvertDashDotOval(composed_, area, r);
    } else {
      InvertDashDotRect(composed_, area, r);
    }
  }
  if (const std::optional<FloatingBlock>& block = editor_.floatingBlock()) {
    const FloatingBlock& f = *block;
    const QRect outer = ToQRect(f.canvasRect());
    const QRect part = outer.intersected(area);
    // The squares start inside the border and the margin.
    const int sx0 = outer.left() + kFloatingBlockInset, sy0 = outer.top() + kFloatingBlockInset;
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
  // The flat one-pixel frame; with the keyboard's focus, every other pixel
  // of it inverted.
  const QRect outer = rect();
  if (!QRect(kFrame, kFrame, kCanvasSize, kCanvasSize).contains(e->rect())) {
    const QColor fc = QColor::fromRgb(kFrameColour);
    p.fillRect(QRect(0, 0, outer.width(), 1), fc);
    p.fillRect(QRect(0, outer.height() - 1, outer.width(), 1), fc);
    p.fillRect(QRect(0, 0, 1, outer.height()), fc);
    p.fillRect(QRect(outer.width() - 1, 0, 1, outer.height()), fc);
    if (focusShown_ && hasFocus()) DrawFocusRing(p, outer.adjusted(-2, -2, 3, 3));
  }
}

CanvasWidget::PointerOnCanvas CanvasWidget::ToCanvas(QPointF widgetPos) {
  PointerOnCanvas c;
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

namespace {
// A position in canvas pixels as the block's own pixels, which start just
// inside its one-pixel border.
QPointF InBlock(const FloatingBlock& block, QPointF canvasPos) {
  const CanvasRect outer = block.canvasRect();
  return canvasPos - QPointF(outer.left + kFloatingBlockBorder, outer.top + kFloatingBlockBorder);
}
}  // namespace

void CanvasWidget::Press(MouseButton button, const PointerOnCanvas& at) {
  if (blockDragActive_) return;
  // A press on the frame line, or a further button pressed off the drawing
  // area during a gesture, is not a press on the canvas: nothing anchors at
  // cell 32 or -1, nothing is dropped or lifted.
  if (!at.onDrawingArea) return;
  const QPointF p = at.pos;
  const QPoint px(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
  pressHeld_ = true;
  pressButton_ = button;
  if (editor_.HasFloatingBlock() && VisibleBlock().contains(px)) {
    const QPointF inBlock = InBlock(*editor_.floatingBlock(), p);
    editor_.GrabFloatingBlock(inBlock.x(), inBlock.y());
    blockDragActive_ = true;
  } else {
    const bool wasFloating = editor_.HasFloatingBlock();
    editor_.PressOnCanvas(button, p.x(), p.y());
    // A press inside a selection lifts it, and the drag starts at once.
    if (!wasFloating && editor_.HasFloatingBlock()) blockDragActive_ = true;
  }
}

void CanvasWidget::Move(MouseButtons held, const PointerOnCanvas& at) {
  const QPointF p = at.pos;
  if (blockDragActive_) {
    // Only drag-overs on the block or on the canvas move the block; off the
    // drawing area (frame, rest of the window, beyond it) it stays where the
    // canvas last put it, and a drop writes it there.
    if (!editor_.HasFloatingBlock() || !at.onDrawingArea) return;
    const QPoint px(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
    if (VisibleBlock().contains(px)) {
      const QPointF inBlock = InBlock(*editor_.floatingBlock(), p);
      editor_.DragOverFloatingBlock(inBlock.x(), inBlock.y());
    } else {
      editor_.DragOverCanvas(p.x(), p.y());
    }
  } else {
    // Without a press of its own under way the canvas sees only moves over
    // its drawing area; during one, moves beyond it count too (a gesture
    // keeps its last shape inside, the readout shows where the pointer is).
    if (!at.onDrawingArea && !pressHeld_) return;
    editor_.MoveOnCanvas(held, p.x(), p.y());
  }
}

void CanvasWidget::Release(MouseButton button, MouseButtons stillHeld) {
  const bool lastButton = stillHeld.None();
  if (lastButton) pressHeld_ = false;
  if (blockDragActive_) {
    // The drag ends with the last button; the block stays where it is.
    if (lastButton) blockDragActive_ = false;
    return;
  }
  // Wherever it happens, a release ends a gesture (a frame press started none).
  editor_.ReleaseOnCanvas(button);
}

void CanvasWidget::ForgetPress() {
  pressHeld_ = false;
  blockDragActive_ = false;
  keyboardPressHeld_ = false;
}

void CanvasWidget::mousePressEvent(QMouseEvent* e) {
  e->accept();
  ForgetLastRepaint();
  const std::optional<MouseButton> button = ToMouseButton(e->button());
  if (!button || keyboardPressHeld_) return;
  Press(*button, ToCanvas(e->position()));
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* e) {
  e->accept();
  ForgetLastRepaint();
  const MouseButtons held = ToMouseButtons(e->buttons());
  if (pressHeld_ && !keyboardPressHeld_ && held.None()) {
    // The release of the press under way never came (it went to a drag and
    // drop, or to another window): it ends here, before the pointer paints.
    Release(pressButton_, MouseButtons());
  }
  if (keyboardPressHeld_) return;  // the keyboard's press owns the gesture
  Move(held, ToCanvas(e->position()));
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
  ForgetLastRepaint();
  const std::optional<MouseButton> button = ToMouseButton(e->button());
  if (keyboardPressHeld_) return;
  if (!button) {
    if (ToMouseButtons(e->buttons()).None()) pressHeld_ = blockDragActive_ = false;
    return;
  }
  Release(*button, ToMouseButtons(e->buttons()));
}

// ---------------------------------------------------------------- keyboard

CanvasWidget::PointerOnCanvas CanvasWidget::AtCell(Cell cell) {
  PointerOnCanvas at;
  at.pos = QPointF(kCellPitch * cell.column + kCellPitch / 2 - 1,
                   kCellPitch * cell.row + kCellPitch / 2 - 1);
  at.onDrawingArea = true;
  return at;
}

void CanvasWidget::MoveKeyboardPointer(Cell cell) {
  cell.column = std::clamp(cell.column, 0, kIconSize - 1);
  cell.row = std::clamp(cell.row, 0, kIconSize - 1);
  MouseButtons held;
  if (keyboardPressHeld_) held = MouseButtons(pressButton_);
  Move(held, AtCell(cell));
}

void CanvasWidget::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool plain = (mods & ~Qt::ShiftModifier) == 0;
  const bool shift = mods.testFlag(Qt::ShiftModifier);
  // The cell the keyboard works on: where the pointer was last, on the icon.
  Cell cell = editor_.pointerCell();
  cell.column = std::clamp(cell.column, 0, kIconSize - 1);
  cell.row = std::clamp(cell.row, 0, kIconSize - 1);
  ForgetLastRepaint();
  if (plain && !shift && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                          key == Qt::Key_Down)) {
    e->accept();
    if (key == Qt::Key_Left) --cell.column;
    if (key == Qt::Key_Right) ++cell.column;
    if (key == Qt::Key_Up) --cell.row;
    if (key == Qt::Key_Down) ++cell.row;
    MoveKeyboardPointer(cell);
    return;
  }
  const MouseButton button = shift ? MouseButton::kRight : MouseButton::kLeft;
  if (plain && key == Qt::Key_Space) {
    e->accept();
    if (e->isAutoRepeat() || keyboardPressHeld_ || pressHeld_) return;
    Press(button, AtCell(cell));
    keyboardPressHeld_ = pressHeld_;
    return;
  }
  if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    e->accept();
    if (e->isAutoRepeat() || keyboardPressHeld_ || pressHeld_) return;
    Press(button, AtCell(cell));
    if (pressHeld_) Release(button, MouseButtons());
    return;
  }
  e->ignore();  // on to the window: its keys work whatever has the focus
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* e) {
  if (e->key() != Qt::Key_Space) {
    e->ignore();
    return;
  }
  e->accept();
  if (e->isAutoRepeat() || !keyboardPressHeld_) return;
  ForgetLastRepaint();
  keyboardPressHeld_ = false;
  Release(pressButton_, MouseButtons());
}

void CanvasWidget::focusInEvent(QFocusEvent* e) {
  focusShown_ = FocusShowsFor(e->reason(), focusShown_);
  if (focusShown_) {
    update();
    // The keyboard's pointer shows at once: the bands and the readout mark
    // the cell the arrows move from.
    if (!pressHeld_) {
      Cell cell = editor_.pointerCell();
      MoveKeyboardPointer(cell);
    }
  }
  QWidget::focusInEvent(e);
}

void CanvasWidget::focusOutEvent(QFocusEvent* e) {
  const bool away = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
  if (focusShown_) update();
  if (!away) focusShown_ = false;
  // Space let go elsewhere would never come back here.
  if (keyboardPressHeld_ && !away) {
    keyboardPressHeld_ = false;
    Release(pressButton_, MouseButtons());
  }
  QWidget::focusOutEvent(e);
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
