#include "editor/editor.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "editor/raster.h"
#include "editor/transform.h"

namespace tesmo {

namespace {

constexpr CanvasRect kWholeCanvas{0, 0, kCanvasSize, kCanvasSize};

// Pointer positions are rounded half to even before they become cells.
int RoundHalfToEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

// Division rounded toward minus infinity: a block pushed past the canvas's
// top or left edge stands on a negative cell, not on cell 0.
int DivideRoundingDown(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

// ---------------------------------------------------------------- floating block

void FloatingBlock::Grab(double x, double y) {
  grabX = x;
  grabY = y;
}

void FloatingBlock::DragOverItself(double x, double y) {
  // Whole cells only, once the pointer is 12 or more pixels from the grab
  // point; each drag-over moves it on from where it stands.
  topLeft.column += RoundHalfToEven(x - grabX) / kCellPitch;
  topLeft.row += RoundHalfToEven(y - grabY) / kCellPitch;
}

void FloatingBlock::DragOverCanvas(double x, double y) {
  // Where the outer corner would be if it followed the pointer exactly; the
  // outer corner of a block on cell k lies kFloatingBlockInset pixels before
  // the cell.
  const int cornerX = RoundHalfToEven(x - grabX);
  const int cornerY = RoundHalfToEven(y - grabY);
  topLeft = {DivideRoundingDown(cornerX + kFloatingBlockInset, kCellPitch),
             DivideRoundingDown(cornerY + kFloatingBlockInset, kCellPitch)};
}

// ---------------------------------------------------------------- telling the host

// What the views show, in few enough numbers to compare after every
// operation: the pixels by their revision, the overlays, the pointer, the
// colours and the tool.
struct Editor::Shown {
  unsigned pixelRevision;
  std::optional<RubberBand> rubberBand;
  std::optional<LinePreview> linePreview;
  std::optional<Cell> blockTopLeft;
  unsigned blockRevision;
  Cell pointer;
  bool pointerSeen;
  Colour primary, secondary, background;
  Tool tool;
};

Editor::Shown Editor::WhatViewsShow() const {
  return {pixelRevision_,
          rubberBand_,
          linePreview_,
          floating_ ? std::optional<Cell>(floating_->topLeft) : std::nullopt,
          floating_ ? floating_->revision : 0,
          pointer_,
          pointerSeen_,
          primary_,
          secondary_,
          background_,
          tool_};
}

class Editor::ChangeScope {
 public:
  explicit ChangeScope(Editor& editor)
      : editor_(editor), outermost_(editor.operationDepth_++ == 0) {
    if (outermost_) before_ = editor.WhatViewsShow();
  }
  ~ChangeScope() {
    --editor_.operationDepth_;
    // An operation that ends in an exception tells nothing: the host learns
    // of its changes with the next one.
    if (!outermost_ || editor_.host_ == nullptr || std::uncaught_exceptions() > 0) return;
    const Shown after = editor_.WhatViewsShow();
    EditorChanges changes;
    changes.pixels = after.pixelRevision != before_->pixelRevision;
    changes.overlays = after.rubberBand != before_->rubberBand ||
                       after.linePreview != before_->linePreview ||
                       after.blockTopLeft != before_->blockTopLeft ||
                       after.blockRevision != before_->blockRevision;
    changes.pointer = after.pointer != before_->pointer || after.pointerSeen != before_->pointerSeen;
    changes.colours = after.primary != before_->primary ||
                      after.secondary != before_->secondary ||
                      after.background != before_->background;
    changes.tool = after.tool != before_->tool;
    if (changes.Any()) editor_.host_->EditorChanged(changes);
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  Editor& editor_;
  bool outermost_;
  std::optional<Shown> before_;
};

// ---------------------------------------------------------------- icon, canvas and undo

Editor::Editor(EditorHost* host) : host_(host) {
  // The icon and the canvas both start white, so the grid alone completes
  // the first picture; nothing needs repainting yet.
  canvas_.DrawGrid();
}

void Editor::Damage(const CanvasRect& r) {
  damage_ = damage_.United(r);
  ++pixelRevision_;
}

CanvasRect Editor::TakeDamage() {
  const CanvasRect d = damage_;
  damage_ = {};
  return d;
}

void Editor::RebuildCanvas() {
  const ChangeScope operation(*this);
  canvas_.Redraw(icon_);
  canvas_.DrawGrid();
  Damage(kWholeCanvas);
}

void Editor::TakeUndoSnapshot() {
  undoSnapshot_ = icon_;
}

void Editor::Undo() {
  const ChangeScope operation(*this);
  if (!undoSnapshot_) return;
  icon_ = *undoSnapshot_;
  undoSnapshot_.reset();
  RebuildCanvas();
}

void Editor::ReplaceIcon(const Image32& icon) {
  const ChangeScope operation(*this);
  // A gesture under way (a picture dropped during a stroke) ends unwritten:
  // its release would write into the new icon what was dragged over the old.
  if (gestureActive_) {
    gestureActive_ = false;
    rubberBand_.reset();
    linePreview_.reset();
  }
  icon_ = icon;
  RebuildCanvas();
}

Colour Editor::ColourFor(MouseButtons buttons) const {
  return buttons.IsRightAlone() ? secondary_ : primary_;
}

// ---------------------------------------------------------------- colours

void Editor::SetPrimary(Colour c) {
  const ChangeScope operation(*this);
  primary_ = c;
}

void Editor::SetSecondary(Colour c) {
  const ChangeScope operation(*this);
  secondary_ = c;
}

void Editor::SetBackground(Colour c) {
  const ChangeScope operation(*this);
  background_ = c;
}

void Editor::GiveColourToButton(std::optional<MouseButton> button, Colour c) {
  if (button == MouseButton::kLeft) SetPrimary(c);
  if (button == MouseButton::kRight) SetSecondary(c);
}

// ---------------------------------------------------------------- tools and the gesture

void Editor::SelectTool(Tool tool) {
  const ChangeScope operation(*this);
  SettleFloatingBlock(false);
  CancelSelection();
  tool_ = tool;
}

std::optional<CellRect> Editor::selection() const {
  if (!rubberBand_ || gestureActive_) return std::nullopt;
  return rubberBand_->cells;
}

void Editor::PressOnCanvas(MouseButton button, double x, double y) {
  const ChangeScope operation(*this);
  // Before anything else: undo after any pen press gives back the icon from
  // just before it, also when the press only ends a selection.
  if (tool_ == Tool::kPen) TakeUndoSnapshot();

  if (floating_) {
    DropFloatingBlock();
    return;
  }
  if (const std::optional<CellRect> selected = selection()) {
    if (RubberBandRect(*selected).ContainsStrictly(x, y)) {
      LiftSelection();
      // Grabbed where the press was, in the block's own pixels, as a press
      // on the block itself grabs it: the lifted block then moves, like any
      // other, once the pointer is 12 pixels away.
      const CanvasRect outer = floating_->canvasRect();
      GrabFloatingBlock(x - outer.left - kFloatingBlockBorder, y - outer.top - kFloatingBlockBorder);
    } else {
      CancelSelection();
    }
    return;
  }

  // No frame stands (or a gesture is under way and another button comes):
  // the gesture is anchored here.
  anchor_ = CellAt(x, y);
  gestureActive_ = true;
  FollowPointer(button, x, y);
  if (tool_ == Tool::kFloodFill) FloodFillFromAnchor(button);
}

void Editor::MoveOnCanvas(MouseButtons held, double x, double y) {
  const ChangeScope operation(*this);
  FollowPointer(held, x, y);
}

void Editor::FollowPointer(MouseButtons held, double x, double y) {
  pointer_ = CellAt(x, y);
  pointerSeen_ = true;

  // Beyond the icon a gesture changes nothing: the pen paints nothing and the
  // previews keep their last shape on the icon.
  if (!gestureActive_ || !IsOnIcon(pointer_)) return;

  switch (tool_) {
    case Tool::kPen: {
      // One cell's square and one pixel: a stroke never repaints the canvas.
      const Colour c = ColourFor(held);
      canvas_.PaintCell(pointer_, c);
      icon_.set(pointer_.column, pointer_.row, c);
      Damage(CellSquare(pointer_));
      break;
    }
    case Tool::kSelection:
    case Tool::kRectangle:
      ShowRubberBand(ShapeKind::kRectangle, false);
      break;
    case Tool::kFilledRectangle:
      ShowRubberBand(ShapeKind::kRectangle, true);
      break;
    case Tool::kEllipse:
      ShowRubberBand(ShapeKind::kEllipse, false);
      break;
    case Tool::kFilledEllipse:
      ShowRubberBand(ShapeKind::kEllipse, true);
      break;
    case Tool::kLine:
      linePreview_ = LinePreview{anchor_, pointer_};
      break;
    case Tool::kFloodFill:
      break;  // it filled at the press
  }
}

void Editor::ReleaseOnCanvas(MouseButton button) {
  const ChangeScope operation(*this);
  if (!gestureActive_) return;
  gestureActive_ = false;
  switch (tool_) {
    case Tool::kLine:
      CommitLine(button);
      break;
    case Tool::kRectangle:
    case Tool::kFilledRectangle:
    case Tool::kEllipse:
    case Tool::kFilledEllipse:
      CommitShape(button);
      break;
    case Tool::kPen:
    case Tool::kFloodFill:
      break;  // they wrote as they went
    case Tool::kSelection:
      break;  // the rubber band stays: it is the selection now
  }
}

void Editor::ShowRubberBand(ShapeKind shape, bool filled) {
  rubberBand_ = RubberBand{CellRect::Spanning(anchor_, pointer_), shape, filled};
}

void Editor::CommitLine(MouseButton button) {
  TakeUndoSnapshot();
  // The preview's ends, not the pointer: beyond the canvas the line ends at
  // the last cell on the icon that the pointer crossed.
  if (linePreview_) {
    const LinePreview& l = *linePreview_;
    DrawLine(icon_, l.from.column, l.from.row, l.to.column, l.to.row, ColourFor(button));
  }
  linePreview_.reset();
  RebuildCanvas();
}

void Editor::CommitShape(MouseButton button) {
  TakeUndoSnapshot();
  // The right button swaps the pair: outline in the secondary colour, inside
  // in the primary one.
  Colour border = primary_;
  Colour fill = secondary_;
  if (MouseButtons(button).IsRightAlone()) std::swap(border, fill);
  if (rubberBand_) {
    const CellRect& box = rubberBand_->cells;
    const Cell last = box.bottomRight();
    if (rubberBand_->shape == ShapeKind::kEllipse) {
      DrawEllipse(icon_, box.left, box.top, last.column, last.row, border, rubberBand_->filled,
                  fill);
    } else {
      DrawRectangle(icon_, box.left, box.top, last.column, last.row, border, rubberBand_->filled,
                    fill);
    }
  }
  rubberBand_.reset();
  RebuildCanvas();
}

void Editor::FloodFillFromAnchor(MouseButton button) {
  // The snapshot is taken even when the fill colour is the seed's and
  // nothing changes.
  TakeUndoSnapshot();
  FloodFill(icon_, anchor_.column, anchor_.row, ColourFor(button));
  RebuildCanvas();
}

// ---------------------------------------------------------------- floating block

void Editor::GrabFloatingBlock(double x, double y) {
  const ChangeScope operation(*this);
  if (floating_) floating_->Grab(x, y);
}

void Editor::DragOverFloatingBlock(double x, double y) {
  const ChangeScope operation(*this);
  if (floating_) floating_->DragOverItself(x, y);
}

void Editor::DragOverCanvas(double x, double y) {
  const ChangeScope operation(*this);
  if (floating_) floating_->DragOverCanvas(x, y);
}

void Editor::DropFloatingBlock() {
  const ChangeScope operation(*this);
  if (!floating_) return;
  const FloatingBlock& block = *floating_;
  for (int i = 0; i < block.pixels.width; ++i) {
    for (int j = 0; j < block.pixels.height; ++j) {
      const int x = block.topLeft.column + i;
      const int y = block.topLeft.row + j;
      if (Image32::Inside(x, y)) icon_.set(x, y, block.pixels.at(i, j));
    }
  }
  RebuildCanvas();
  CancelSelection();
  undoSnapshot_ = snapshotBeforeLift_;
}

void Editor::SettleFloatingBlock(bool selectWhereDropped) {
  if (!floating_) return;
  const CellRect dropped = floating_->cells();
  DropFloatingBlock();
  if (selectWhereDropped) SelectCells(dropped);
}

void Editor::PressOnWindowBackground() {
  const ChangeScope operation(*this);
  SettleFloatingBlock(false);
}

// ---------------------------------------------------------------- selection and clipboard

void Editor::CancelSelection() {
  const ChangeScope operation(*this);
  gestureActive_ = false;
  rubberBand_.reset();
  linePreview_.reset();
  floating_.reset();
}

void Editor::SelectCells(const CellRect& cells) {
  gestureActive_ = false;
  rubberBand_ = RubberBand{cells, ShapeKind::kRectangle, false};
}

void Editor::SelectAll() {
  const ChangeScope operation(*this);
  SelectCells({0, 0, kIconSize, kIconSize});
}

void Editor::FillCells(const CellRect& cells, Colour c) {
  for (int i = 0; i < cells.columns; ++i) {
    for (int j = 0; j < cells.rows; ++j) {
      const int x = cells.left + i;
      const int y = cells.top + j;
      if (Image32::Inside(x, y)) icon_.set(x, y, c);
    }
  }
}

Bitmap Editor::CopyOfCells(const CellRect& cells) const {
  // Cells beyond the icon (a re-selected block that lay partly outside it)
  // come out white.
  Bitmap copy(cells.columns, cells.rows, kWhite);
  for (int i = 0; i < cells.columns; ++i) {
    for (int j = 0; j < cells.rows; ++j) {
      const int x = cells.left + i;
      const int y = cells.top + j;
      if (Image32::Inside(x, y)) copy.set(i, j, icon_.at(x, y));
    }
  }
  return copy;
}

void Editor::LiftSelection() {
  const CellRect cells = rubberBand_->cells;
  // The rubber band stays where it was; the block hides it where it covers it.
  floating_ = FloatingBlock{CopyOfCells(cells), cells.topLeft(), 0, 0, ++blockRevision_};
  snapshotBeforeLift_ = icon_;
  // The hole the block leaves, in the secondary colour of this moment.
  FillCells(cells, secondary_);
  RebuildCanvas();
}

void Editor::CopySelection() {
  const ChangeScope operation(*this);
  if (!rubberBand_) return;
  if (host_) host_->PutClipboard(CopyOfCells(rubberBand_->cells));
}

void Editor::EraseSelection() {
  const ChangeScope operation(*this);
  if (rubberBand_) FillCells(rubberBand_->cells, secondary_);
  RebuildCanvas();
  CancelSelection();
}

void Editor::PasteFromClipboard() {
  const ChangeScope operation(*this);
  // Kept before the clipboard is even looked at, so a paste of nothing still
  // replaces it.
  snapshotBeforeLift_ = icon_;
  ClipboardPicture clip = host_ ? host_->TakeClipboard() : ClipboardPicture{};
  using Status = ClipboardPicture::Status;
  if (clip.status == Status::kNone || (clip.status == Status::kPicture && clip.picture.empty())) {
    return;  // nothing changes: a standing selection stays
  }
  if (clip.status == Status::kTooLarge || clip.picture.width > kMaxPasteSide ||
      clip.picture.height > kMaxPasteSide) {
    if (host_) host_->ShowPasteError();
    floating_.reset();
  } else {
    floating_ = FloatingBlock{std::move(clip.picture), Cell{1, 1}, 0, 0, ++blockRevision_};
  }
  // The selection ends either way; a line preview is left as it is.
  rubberBand_.reset();
  gestureActive_ = false;
}

// ---------------------------------------------------------------- transforms

void Editor::Rotate() {
  const ChangeScope operation(*this);
  TakeUndoSnapshot();
  icon_ = RotatedClockwise(icon_);
  rubberBand_.reset();
  RebuildCanvas();
}

void Editor::MirrorLeftRight() {
  const ChangeScope operation(*this);
  TakeUndoSnapshot();
  icon_ = MirroredLeftRight(icon_);
  rubberBand_.reset();
  RebuildCanvas();
}

void Editor::MirrorTopBottom() {
  const ChangeScope operation(*this);
  TakeUndoSnapshot();
  icon_ = MirroredTopBottom(icon_);
  rubberBand_.reset();
  RebuildCanvas();
}

// ---------------------------------------------------------------- keys and commands

void Editor::PressKey(Key key, Modifiers modifiers) {
  const ChangeScope operation(*this);
  const bool withCtrl = modifiers.IsCtrlAlone();
  if (key == Key::kDelete) {
    // Throws a floating block away instead of writing it; a lifted block
    // leaves its hole, which the erase below fills again.
    floating_.reset();
    if (rubberBand_) {
      TakeUndoSnapshot();
      EraseSelection();
    }
    return;
  }
  SettleFloatingBlock((key == Key::kC || key == Key::kX) && withCtrl);
  switch (key) {
    case Key::kEscape:
      CancelSelection();
      break;
    case Key::kA:
      CancelSelection();
      if (withCtrl) SelectAll();
      break;
    case Key::kC:
      if (withCtrl && rubberBand_) CopySelection();
      break;
    case Key::kV:
      PasteFromClipboard();
      break;
    case Key::kX:
      // Erases without copying: the clipboard keeps what it had.
      if (withCtrl && rubberBand_) {
        TakeUndoSnapshot();
        EraseSelection();
      }
      break;
    case Key::kDelete:
      break;  // above
  }
}

void Editor::PrepareForCommand(Command command) {
  const ChangeScope operation(*this);
  const bool cutOrCopy = command == Command::kCut || command == Command::kCopy;
  SettleFloatingBlock(cutOrCopy);
  if (!cutOrCopy && command != Command::kPaste) CancelSelection();
}

bool Editor::IsEditingCommand(Command command) {
  switch (command) {
    case Command::kUndo:
    case Command::kCut:
    case Command::kCopy:
    case Command::kPaste:
    case Command::kRotate:
    case Command::kMirrorLeftRight:
    case Command::kMirrorTopBottom:
      return true;
    case Command::kNew:
    case Command::kOpen:
    case Command::kSave:
    case Command::kHomePage:
    case Command::kHelp:
      return false;
  }
  return false;
}

bool Editor::RunCommand(Command command) {
  const ChangeScope operation(*this);
  if (!IsEditingCommand(command)) return false;
  PrepareForCommand(command);
  switch (command) {
    case Command::kUndo:
      Undo();
      break;
    case Command::kCut:
      // Copies, then erases; the undo gives the cells back.
      if (rubberBand_) {
        TakeUndoSnapshot();
        CopySelection();
        EraseSelection();
      }
      break;
    case Command::kCopy:
      if (rubberBand_) CopySelection();
      break;
    case Command::kPaste:
      PasteFromClipboard();
      break;
    case Command::kRotate:
      Rotate();
      break;
    case Command::kMirrorLeftRight:
      MirrorLeftRight();
      break;
    case Command::kMirrorTopBottom:
      MirrorTopBottom();
      break;
    case Command::kNew:
    case Command::kOpen:
    case Command::kSave:
    case Command::kHomePage:
    case Command::kHelp:
      break;  // not editing commands: returned above
  }
  return true;
}

}  // namespace tesmo
