#pragma once
// The zoomed canvas. It paints the core's 384×384 canvas and, over it, what
// the core holds in cells turned into canvas pixels (the pointer's bands, the
// line preview, the rubber band, the floating block), and turns the pointer
// into the core's press, move and release calls and the floating block's
// grab and drag-overs. The one-pixel frame line
// around the drawing area is not part of it: a press there does nothing, and a
// move there counts only while a press made on the drawing area is held.
//
// The keyboard drives it as the pointer does: with the focus on the canvas
// the arrows move the pointer's cell (the bands and the readout follow it),
// Space held down is the left button held there (Shift+Space the right one),
// so a line, a shape or a block's drag is Space down, arrows, Space up;
// Return is a click. The focus, when it came from the keyboard, shows as an
// inverted dotted frame line.

#include <QImage>
#include <QMimeData>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <optional>

#include "editor/editor.h"

namespace tesmo {

class CanvasWidget : public QWidget {
 public:
  // The drawing area starts inside a one-pixel frame.
  static constexpr int kFrame = 1;

  CanvasWidget(QWidget* parent, Editor& editor);

  // Files dropped on the canvas.
  std::function<void(const QMimeData* data)> onFilesDropped;

  // Ends a press under way (of the pointer or of the keyboard) without a
  // release: what it held is let go, as when a picture replaces the icon.
  void ForgetPress();

  // Repaints what the last core calls changed: the canvas damage and every
  // overlay that moved, appeared, disappeared or changed. The window calls it
  // when the editor tells it that pixels, overlays or the pointer changed.
  void SyncWithEditor();

  // The canvas as shown (canvas pixels with the overlays), 384×384.
  QImage composedImage();
  bool blockDragActive() const { return blockDragActive_; }
  // What the last pointer event led to (through SyncWithEditor; nothing when
  // the editor said nothing changed): the canvas pixels the core changed, and
  // everything handed to update(), both in drawing-area pixels.
  QRect lastDamage() const { return lastDamage_; }
  QRegion lastRepaint() const { return lastRepaint_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  // What the overlays looked like at the last sync. The block's pixels are
  // known by their revision only: a drag moves the block on every pointer
  // move, and the block may be large, so it is never copied here.
  struct OverlayState {
    QRect columnBand, rowBand;
    std::optional<RubberBand> rubberBand;
    std::optional<LinePreview> linePreview;
    QRect blockRect;  // empty when no block floats
    unsigned blockRevision = 0;
  };
  // A pointer position in drawing-area pixels, and whether it lies on the
  // drawing area itself rather than on the frame line or beyond.
  struct PointerOnCanvas {
    QPointF pos;
    bool onDrawingArea = false;
  };
  static PointerOnCanvas ToCanvas(QPointF widgetPos);
  // What a press, a move and a release do, from the mouse or the keyboard.
  void Press(MouseButton button, const PointerOnCanvas& at);
  void Move(MouseButtons held, const PointerOnCanvas& at);
  void Release(MouseButton button, MouseButtons stillHeld);
  // The keyboard's pointer: the centre of `cell`.
  static PointerOnCanvas AtCell(Cell cell);
  // Moves the keyboard's pointer to `cell` (kept on the icon).
  void MoveKeyboardPointer(Cell cell);
  OverlayState CaptureOverlays() const;
  void Compose(const QRect& area);
  QRect VisibleBlock() const;
  // At the start of each pointer event: nothing repainted yet.
  void ForgetLastRepaint();

  Editor& editor_;
  QImage composed_;
  OverlayState shown_;
  bool blockDragActive_ = false;
  // A press on the drawing area went to the core and a button is still held:
  // its moves and release count wherever the pointer goes.
  bool pressHeld_ = false;
  MouseButton pressButton_ = MouseButton::kLeft;
  // Space is held down: the keyboard's press under way.
  bool keyboardPressHeld_ = false;
  bool focusShown_ = false;
  QRect lastDamage_;
  QRegion lastRepaint_;
};

}  // namespace tesmo
