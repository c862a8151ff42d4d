#include "editor/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "editor/raster.h"
#include "editor/transform.h"

namespace tesmo {

namespace {

constexpr CanvasRect kWholeCanvas{0, 0, kCanvasSize, kCanvasSize};

// Rounds half to even, as pointer positions are rounded.
int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

Editor::Editor(EditorHost* host) : host_(host) {
  // Both surfaces start white, so the grid alone completes the first picture.
  DrawGrid();
  damage_ = {};
}

int Editor::PixelToCell(double v) {
  return RoundEven(v) / kCellPitch;
}

void Editor::Damage(const CanvasRect& r) {
  damage_ = damage_.united(r);
}

CanvasRect Editor::TakeDamage() {
  CanvasRect d = damage_;
  damage_ = {};
  return d;
}

// ---------------------------------------------------------------- image and undo

void Editor::RedrawCanvas() {
  canvas_.Redraw(picture2_);
  Damage(kWholeCanvas);
}

void Editor::DrawGrid() {
  canvas_.DrawGrid();
  Damage(kWholeCanvas);
}

void Editor::SaveUndo() {
  pictureRet_ = picture2_;
}

void Editor::Undo() {
  if (!pictureRet_) return;
  picture2_ = *pictureRet_;
  RedrawCanvas();
  pictureRet_.reset();
  DrawGrid();
}

void Editor::ReplacePicture(const Image32& image) {
  picture2_ = image;
  RedrawCanvas();
  DrawGrid();
}

Colour Editor::ColourFor(int button) const {
  return button == kButtonRight ? secondary : primary;
}

// ---------------------------------------------------------------- pointer on the canvas

void Editor::MouseDown(int button, int /*shift*/, double x, double y) {
  if (ToolNo == kToolPen) SaveUndo();  // every pen press, whatever follows

  if (floating.visible) {
    DropFloating();
    return;
  }
  if (HasSelection()) {
    const auto& f = Shape1;
    if (f.left < x && x < f.left + f.width && f.top < y && y < f.top + f.height) {
      LiftSelection();
      // The grab point in the block's own coordinates (inside its one-pixel
      // border), as a press on the block itself gives it: a lifted block then
      // moves, like any other, once the pointer is 12 pixels from the grab.
      FloatMouseDown(x - floating.outerLeft() - 1, y - floating.outerTop() - 1);
    } else {
      CancelSelection();
    }
    return;
  }

  StartX = PixelToCell(x);
  StartY = PixelToCell(y);
  Drawing = true;
  MoveSteps(button, x, y);
  if (ToolNo == kToolFill) FloodFillAtAnchor(button);
}

void Editor::MouseMove(int button, int /*shift*/, double x, double y) {
  MoveSteps(button, x, y);
}

void Editor::MoveSteps(int button, double x, double y) {
  CurX = PixelToCell(x);
  CurY = PixelToCell(y);
  bandX_ = CurX;
  bandY_ = CurY;
  readoutShown = true;

  if (!Drawing) return;
  if (CurX < 0 || CurX >= kIconSize || CurY < 0 || CurY >= kIconSize) return;

  switch (ToolNo) {
    case kToolPen: {
      const Colour c = ColourFor(button);
      canvas_.PaintCell(CurX, CurY, c);
      picture2_.set(CurX, CurY, c);
      Damage({CurX * kCellPitch, CurY * kCellPitch, kCellPitch - 1, kCellPitch - 1});
      break;
    }
    case kToolSelect:
    case kToolRect:
      ShowRubberBand(0, 1);
      break;
    case kToolLine:
      Line1 = {kCellPitch * StartX + 3, kCellPitch * StartY + 3, kCellPitch * CurX + 3,
               kCellPitch * CurY + 3, true};
      break;
    case kToolFilledRect:
      ShowRubberBand(0, 0);
      break;
    case kToolEllipse:
      ShowRubberBand(2, 1);
      break;
    case kToolFilledEllipse:
      ShowRubberBand(2, 0);
      break;
    default:
      break;
  }
}

void Editor::MouseUp(int button, int /*shift*/, double /*x*/, double /*y*/) {
  if (!Drawing) return;
  Drawing = false;
  switch (ToolNo) {
    case kToolLine:
      CommitLine(button);
      break;
    case kToolRect:
    case kToolFilledRect:
    case kToolEllipse:
    case kToolFilledEllipse:
      CommitShape(button);
      break;
    default:
      break;  // the selection tool leaves its frame standing
  }
}

void Editor::CommitLine(int button) {
  SaveUndo();
  const Colour c = ColourFor(button);
  // The end cells come back from the preview, which kept its last position
  // inside the canvas when the pointer went beyond it.
  const int x0 = (Line1.x1 - 3) / kCellPitch, y0 = (Line1.y1 - 3) / kCellPitch;
  const int x1 = (Line1.x2 - 3) / kCellPitch, y1 = (Line1.y2 - 3) / kCellPitch;
  DrawLine(picture2_, x0, y0, x1, y1, c);
  RedrawCanvas();
  Line1.visible = false;
  DrawGrid();
}

void Editor::ShowRubberBand(int shape, int fillStyle) {
  const int loX = std::min(CurX, StartX), loY = std::min(CurY, StartY);
  Shape1.left = kCellPitch * loX - 3;
  Shape1.top = kCellPitch * loY - 3;
  ShapeCi.left = loX;
  ShapeCi.top = loY;
  Shape1.shape = shape;
  Shape1.width = kCellPitch * std::abs(CurX - StartX) + 12 + 1 + 4;
  Shape1.height = kCellPitch * std::abs(CurY - StartY) + 12 + 1 + 4;
  Shape1.visible = true;
  ShapeCi.shape = shape;
  ShapeCi.fillStyle = fillStyle;
  ShapeCi.width = std::abs(CurX - StartX) + 1;
  ShapeCi.height = std::abs(CurY - StartY) + 1;
}

void Editor::CommitShape(int button) {
  SaveUndo();
  Colour border = primary, fill = secondary;
  if (button == kButtonRight) std::swap(border, fill);
  const int l = ShapeCi.left, t = ShapeCi.top;
  const int r = l + ShapeCi.width - 1, b = t + ShapeCi.height - 1;
  const bool filled = ShapeCi.fillStyle == 0;
  if (ShapeCi.shape == 2) {
    DrawEllipse(picture2_, l, t, r, b, border, filled, fill);
  } else {
    DrawRectangle(picture2_, l, t, r, b, border, filled, fill);
  }
  ShapeCi.visible = false;
  RedrawCanvas();
  Shape1.visible = false;
  DrawGrid();
}

void Editor::FloodFillAtAnchor(int button) {
  SaveUndo();
  FloodFill(picture2_, StartX, StartY, ColourFor(button));
  RedrawCanvas();
  DrawGrid();
}

// ---------------------------------------------------------------- floating block

void Editor::FloatMouseDown(double x, double y) {
  floating.grabX = x;
  floating.grabY = y;
}

void Editor::FloatDragOver(double x, double y) {
  // Whole cells only, once the pointer is 12 or more pixels from the grab point.
  const int dx = RoundEven(x - floating.grabX) / kCellPitch;
  const int dy = RoundEven(y - floating.grabY) / kCellPitch;
  floating.col += dx;
  floating.row += dy;
}

void Editor::CanvasDragOver(double x, double y) {
  // Where the outer corner would be if it followed the pointer exactly, then
  // the nearest cell position at or above and to the left of it.
  const int u = RoundEven(x - floating.grabX);
  const int v = RoundEven(y - floating.grabY);
  floating.col = FloorDiv(u + 3, kCellPitch);
  floating.row = FloorDiv(v + 3, kCellPitch);
}

// ---------------------------------------------------------------- selection

Editor::CellBox Editor::SelectedCells() const {
  // The frame's own numbers say which cells are selected: the pointer keeps
  // moving `CurX`/`CurY` after the frame is drawn, the frame stays put.
  return {FloorDiv(Shape1.left, kCellPitch) + 1, FloorDiv(Shape1.top, kCellPitch) + 1,
          FloorDiv(Shape1.width, kCellPitch), FloorDiv(Shape1.height, kCellPitch)};
}

void Editor::FillCells(int c0, int r0, int n, int m, Colour c) {
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      if (Image32::Inside(c0 + i, r0 + j)) picture2_.set(c0 + i, r0 + j, c);
    }
  }
}

void Editor::CancelSelection() {
  Drawing = false;
  Shape1.visible = false;
  Line1.visible = false;
  floating.visible = false;
}

void Editor::LiftSelection() {
  const CellBox box = SelectedCells();
  // The block shows the cells as the canvas showed them; cells beyond the
  // icon (a re-selected block that lay partly outside) come up white.
  Bitmap block(box.n, box.m, kWhite);
  for (int i = 0; i < box.n; ++i) {
    for (int j = 0; j < box.m; ++j) {
      if (Image32::Inside(box.c0 + i, box.r0 + j)) {
        block.set(i, j, picture2_.at(box.c0 + i, box.r0 + j));
      }
    }
  }
  floating.pixels = std::move(block);
  ++floating.revision;
  floating.col = box.c0;
  floating.row = box.r0;
  floating.visible = true;
  pictureRet2_ = picture2_;
  FillCells(box.c0, box.r0, box.n, box.m, secondary);
  RedrawCanvas();
  DrawGrid();
}

void Editor::DropFloating() {
  const Bitmap& b = floating.pixels;
  for (int i = 0; i < b.width; ++i) {
    for (int j = 0; j < b.height; ++j) {
      const int x = floating.col + i, y = floating.row + j;
      if (Image32::Inside(x, y)) picture2_.set(x, y, b.at(i, j));
    }
  }
  RedrawCanvas();
  DrawGrid();
  CancelSelection();
  pictureRet_ = pictureRet2_;
}

void Editor::SettleFloating(int keyCode, int shift) {
  if (!floating.visible) return;
  DropFloating();
  if ((keyCode == kKeyC || keyCode == kKeyX) && shift == kCtrlKey) SelectDroppedBlock();
}

void Editor::SelectDroppedBlock() {
  StartX = floating.col;
  StartY = floating.row;
  CurX = floating.col + floating.pixels.width - 1;
  CurY = floating.row + floating.pixels.height - 1;
  Drawing = false;
  ShowRubberBand(0, 1);
}

void Editor::SelectAll() {
  StartX = 0;
  StartY = 0;
  CurX = kIconSize - 1;
  CurY = kIconSize - 1;
  Drawing = false;
  ShowRubberBand(0, 1);
}

void Editor::CopySelection() {
  const auto [c0, r0, n, m] = SelectedCells();
  if (n <= 0 || m <= 0) return;
  Bitmap copy(n, m, kWhite);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < m; ++j) {
      if (Image32::Inside(c0 + i, r0 + j)) copy.set(i, j, picture2_.at(c0 + i, r0 + j));
    }
  }
  if (host_) host_->PutClipboard(copy);
}

void Editor::EraseSelection() {
  const CellBox box = SelectedCells();
  FillCells(box.c0, box.r0, box.n, box.m, secondary);
  RedrawCanvas();
  CancelSelection();
  DrawGrid();
}

void Editor::PasteClipboard() {
  pictureRet2_ = picture2_;
  ClipboardPicture clip = host_ ? host_->TakeClipboard() : ClipboardPicture{};
  if (clip.status == ClipboardPicture::Status::kNone ||
      (clip.status == ClipboardPicture::Status::kPicture && clip.picture.empty())) {
    return;
  }
  if (clip.status == ClipboardPicture::Status::kTooLarge || clip.picture.width > kMaxPasteSide ||
      clip.picture.height > kMaxPasteSide) {
    if (host_) host_->ShowPasteError();
    floating.visible = false;
  } else {
    floating.pixels = std::move(clip.picture);
    ++floating.revision;
    floating.visible = true;
  }
  floating.col = 1;
  floating.row = 1;
  Shape1.visible = false;
  Drawing = false;
}

// ---------------------------------------------------------------- transforms

void Editor::RotateIcon() {
  SaveUndo();
  picture2_ = Rotated(picture2_);
  RedrawCanvas();
  Shape1.visible = false;
  DrawGrid();
}

void Editor::FlipIcon(int mode) {
  SaveUndo();
  picture2_ = Flipped(picture2_, mode);
  RedrawCanvas();
  Shape1.visible = false;
  DrawGrid();
}

// ---------------------------------------------------------------- commands

bool Editor::KeyDown(int keyCode, int shift) {
  const bool ctrl = shift == kCtrlKey;
  switch (keyCode) {
    case kKeyDelete:
      floating.visible = false;  // thrown away, not written
      if (Shape1.visible) {
        SaveUndo();
        EraseSelection();
      }
      return true;
    case kKeyEsc:
      SettleFloating(keyCode, shift);
      CancelSelection();
      return true;
    case kKeyA:
      SettleFloating(keyCode, shift);
      CancelSelection();
      if (ctrl) SelectAll();
      return true;
    case kKeyC:
      SettleFloating(keyCode, shift);
      if (ctrl && Shape1.visible) CopySelection();
      return true;
    case kKeyV:
      SettleFloating(keyCode, shift);
      PasteClipboard();
      return true;
    case kKeyX:
      SettleFloating(keyCode, shift);
      if (ctrl && Shape1.visible) {
        SaveUndo();
        EraseSelection();
      }
      return true;
    default:
      return false;
  }
}

void Editor::ToolbarPrologue(int index) {
  if (floating.visible) {
    DropFloating();
    if (index == 4 || index == 5) SelectDroppedBlock();
  }
  if (index < 4 || index > 6) CancelSelection();
}

bool Editor::IsCoreToolbarCommand(int index) {
  return (index >= 3 && index <= 6) || (index >= 12 && index <= 14);
}

bool Editor::ToolbarCommand(int index) {
  if (!IsCoreToolbarCommand(index)) return false;
  ToolbarPrologue(index);
  switch (index) {
    case 3:
      Undo();
      break;
    case 4:
      if (Shape1.visible) {
        SaveUndo();
        CopySelection();
        EraseSelection();
      }
      break;
    case 5:
      if (Shape1.visible) CopySelection();
      break;
    case 6:
      PasteClipboard();
      break;
    case 12:
      RotateIcon();
      break;
    case 13:
      FlipIcon(0);
      break;
    case 14:
      FlipIcon(1);
      break;
  }
  return true;
}

void Editor::SelectTool(int tool) {
  if (floating.visible) DropFloating();
  CancelSelection();
  ToolNo = tool;
}

}  // namespace tesmo
