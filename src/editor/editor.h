#pragma once
// The editing core: the working image `Picture2`, its zoomed canvas view
// `Picture1`, the one-level undo, the eight drawing tools, the selection and
// the floating block, and the whole-image transforms. Pure C++ and no Qt: the
// window feeds it pointer and key events and paints what it holds.

#include <optional>

#include "editor/canvas.h"
#include "editor/image.h"

namespace tesmo {

// Mouse button values as the core reads them.
inline constexpr int kButtonLeft = 1;
inline constexpr int kButtonRight = 2;
inline constexpr int kButtonMiddle = 4;
// Shift state bits.
inline constexpr int kShiftKey = 1;
inline constexpr int kCtrlKey = 2;
inline constexpr int kAltKey = 4;
// Key codes the editor handles (virtual-key numbering).
inline constexpr int kKeyEsc = 27;
inline constexpr int kKeyDelete = 46;
inline constexpr int kKeyA = 65;
inline constexpr int kKeyC = 67;
inline constexpr int kKeyV = 86;
inline constexpr int kKeyX = 88;

enum Tool : int {
  kToolPen = 0,
  kToolSelect = 1,
  kToolLine = 2,
  kToolFill = 3,
  kToolRect = 4,
  kToolFilledRect = 5,
  kToolEllipse = 6,
  kToolFilledEllipse = 7,
};

// A shape overlay: the rubber band / selection frame `Shape1` (canvas pixels)
// and `ShapeCi` (image pixels).
struct ShapeOverlay {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int shape = 0;      // 0 rectangle, 2 oval
  int fillStyle = 1;  // 0 solid, 1 transparent
  bool visible = false;
  bool operator==(const ShapeOverlay&) const = default;
};

// The line preview `Line1`, in canvas pixels.
struct LineOverlay {
  int x1 = 80, y1 = 64, x2 = 232, y2 = 64;
  bool visible = false;
};

// The floating block `PictureFlt`: pixels held as data, the display drawn from
// them, so a drop writes exactly what the user sees.
struct FloatingBlock {
  bool visible = false;
  Bitmap pixels;  // n × m block pixels
  // Changes whenever the editor gives the block new pixels (lift, paste), so
  // a view can tell new pixels from a move without copying or comparing them.
  unsigned revision = 0;
  int col = 0;  // icon cell under the block's top-left pixel
  int row = 0;
  double grabX = 0;  // where the block was last pressed, in block pixels
  double grabY = 0;
  // The block's outer rectangle in canvas pixels.
  int outerLeft() const { return kCellPitch * col - 3; }
  int outerTop() const { return kCellPitch * row - 3; }
  int outerWidth() const { return kCellPitch * pixels.width + 6; }
  int outerHeight() const { return kCellPitch * pixels.height + 6; }
};

// What the clipboard gave a paste.
struct ClipboardPicture {
  enum class Status { kNone, kPicture, kTooLarge } status = Status::kNone;
  Bitmap picture;
};

// What the core asks of the world around it (the system clipboard and the one
// message it shows). The window implements it; tests use a fake.
class EditorHost {
 public:
  virtual ~EditorHost() = default;
  virtual void PutClipboard(const Bitmap& picture) = 0;
  virtual ClipboardPicture TakeClipboard() = 0;
  // "Error480 ..." for a paste that cannot be shown.
  virtual void ShowPasteError() = 0;
};

// Largest pasted picture, per side, that becomes a floating block; a bigger one
// gives the paste error. The block is drawn from its pixels, so 1,024 × 1,024
// (4 MB) stays cheap; the clipboard checks the size before converting anything.
inline constexpr int kMaxPasteSide = 1024;

class Editor {
 public:
  explicit Editor(EditorHost* host = nullptr);
  void setHost(EditorHost* host) { host_ = host; }

  // ---- colours (the swatches' values) ----
  Colour primary = kBlack;
  Colour secondary = kWhite;
  Colour background = kStartBackground;

  // ---- image, canvas and undo ----
  const Image32& picture() const { return picture2_; }
  const Canvas& canvas() const { return canvas_; }
  const std::optional<Image32>& undoSnapshot() const { return pictureRet_; }
  const Image32& liftSnapshot() const { return pictureRet2_; }

  void RedrawCanvas();
  void DrawGrid();
  void SaveUndo();
  void Undo();
  // Replaces the whole image (New, picture import): no snapshot is taken and
  // the existing one stays; the canvas is rebuilt.
  void ReplacePicture(const Image32& image);

  // ---- editing state ----
  int ToolNo = kToolPen;
  int StartX = 0, StartY = 0;  // anchor cell of the gesture or frame
  int CurX = 0, CurY = 0;      // cell under the pointer at the last move
  bool Drawing = false;
  bool readoutShown = false;  // false until the pointer first moves over the canvas

  ShapeOverlay Shape1{40, 96, 177, 97, 0, 1, false};
  ShapeOverlay ShapeCi{0, 0, 16, 16, 2, 1, false};
  LineOverlay Line1;
  FloatingBlock floating;

  // Band rectangles in canvas pixels (`ShapeX`, `ShapeY`).
  CanvasRect shapeX() const { return {kCellPitch * bandX_ - 1, -1, 13, 386}; }
  CanvasRect shapeY() const { return {-1, kCellPitch * bandY_ - 1, 386, 13}; }

  bool HasSelection() const { return Shape1.visible && !Drawing; }
  bool IsFloating() const { return floating.visible; }

  // ---- pointer on the canvas (canvas drawing-area pixels) ----
  void MouseDown(int button, int shift, double x, double y);
  void MouseMove(int button, int shift, double x, double y);
  void MouseUp(int button, int shift, double x, double y);
  // The floating block: a press on it (block pixels, origin inside its border),
  // then drag-overs on the block (block pixels) or on the canvas (canvas pixels).
  void FloatMouseDown(double x, double y);
  void FloatDragOver(double x, double y);
  void CanvasDragOver(double x, double y);
  // A press on the bare window background.
  void BackgroundMouseDown() { SettleFloating(kKeyEsc, 0); }

  void ShowRubberBand(int shape, int fillStyle);
  void CommitShape(int button);

  // ---- selection, floating block and clipboard ----
  void CancelSelection();
  void LiftSelection();
  void DropFloating();
  void SettleFloating(int keyCode, int shift);
  void SelectDroppedBlock();
  void SelectAll();
  void CopySelection();
  void EraseSelection();
  void PasteClipboard();

  // ---- whole-image transforms ----
  void RotateIcon();
  void FlipIcon(int mode);

  // ---- commands ----
  // A key press seen by the window (key code, shift state); true if handled.
  bool KeyDown(int keyCode, int shift);
  // The common first steps of every toolbar button (after the window has
  // hidden its highlight): drop a floating block, re-select it for cut and
  // copy, end the selection unless the button is cut, copy or paste.
  void ToolbarPrologue(int index);
  // The toolbar commands the core runs itself: 3 undo, 4 cut, 5 copy,
  // 6 paste, 12 rotate, 13 and 14 the mirrors.
  static bool IsCoreToolbarCommand(int index);
  // Runs one of those, prologue included; false (and nothing done) for others.
  bool ToolbarCommand(int index);
  // A click on tool button `tool`.
  void SelectTool(int tool);

  // The canvas area changed since the last call (for repainting), in canvas pixels.
  CanvasRect TakeDamage();

  // Pointer position (one axis) to cell: rounded half to even, then / 12
  // truncated toward zero.
  static int PixelToCell(double v);

 private:
  Colour ColourFor(int button) const;
  void MoveSteps(int button, double x, double y);
  void FloodFillAtAnchor(int button);
  void CommitLine(int button);
  void FillCells(int c0, int r0, int n, int m, Colour c);
  struct CellBox {
    int c0, r0, n, m;
  };
  CellBox SelectedCells() const;
  void Damage(const CanvasRect& r);

  EditorHost* host_;
  Image32 picture2_ = Image32::Filled(kWhite);
  std::optional<Image32> pictureRet_;
  Image32 pictureRet2_ = Image32::Filled(kWhite);
  Canvas canvas_;
  int bandX_ = 0, bandY_ = 0;
  CanvasRect damage_{};
};

}  // namespace tesmo
