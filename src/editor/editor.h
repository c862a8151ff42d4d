#pragma once
// The editing core: everything the editor knows about the icon being edited
// and every operation on it, in plain C++ without Qt. The window feeds it the
// pointer on the canvas, keys and toolbar commands, and paints what it holds:
// the icon, its zoomed canvas, and what lies over the canvas (the pointer's
// bands, the rubber band, the line preview, a floating block).
//
// State, in the user's terms:
// - the icon: 32×32 colours, the one source of the image's pixels; the canvas
//   is rebuilt from it after every change, and the undo snapshot is a copy of
//   it taken before a change;
// - the three editing colours and the current tool;
// - the gesture: a press on the canvas anchors it at a cell, moves extend it
//   to the cell under the pointer, the release ends it;
// - the rubber band over a box of cells: the shape or selection being dragged
//   out, and, once a selection gesture is over, the selection itself;
// - at most one floating block: pixels lifted out of the icon or pasted from
//   the clipboard, shown over the canvas and dragged in whole cells, written
//   into the icon only when dropped.
// Canvas pixels appear only where the pointer arrives; cells are the unit of
// everything held.

#include <optional>

#include "editor/canvas.h"
#include "editor/cell.h"
#include "editor/image.h"
#include "editor/input.h"

namespace tesmo {

// The drawing tools, in the order of their buttons.
enum class Tool {
  kPen,              // paints the cell under the pointer at the press and every move
  kSelection,        // drags out a rectangle of cells to work on
  kLine,             // a one-pixel line from the anchor cell, written at the release
  kFloodFill,        // fills the area of the anchor cell's colour, at the press
  kRectangle,        // the outline of the dragged box, written at the release
  kFilledRectangle,  // the same, filled
  kEllipse,          // the ellipse inscribed in the dragged box
  kFilledEllipse,    // the same, filled
};

enum class ShapeKind { kRectangle, kEllipse };

// The toolbar's commands. The core runs the editing ones itself
// (Editor::RunCommand); the window runs the others after the core has
// prepared for them (Editor::PrepareForCommand).
enum class Command {
  kNew,
  kOpen,
  kSave,
  kUndo,
  kCut,
  kCopy,
  kPaste,
  kRotate,
  kMirrorLeftRight,
  kMirrorTopBottom,
  kHomePage,
  kHelp,
};

// The dash-dot outline over a box of cells. While a gesture of the selection
// or a shape tool lasts it shows the box being dragged out (an ellipse tool
// shows an oval); when a selection gesture ends it stays as the selection.
struct RubberBand {
  CellRect cells;
  ShapeKind shape = ShapeKind::kRectangle;
  bool filled = false;  // what the shape tool will write: outline only, or filled
  bool operator==(const RubberBand&) const = default;
};

// The dotted preview of the line tool, from the anchor cell to the last cell
// on the icon that the pointer was over.
struct LinePreview {
  Cell from;
  Cell to;
  bool operator==(const LinePreview&) const = default;
};

// A block of pixels floating over the canvas, lifted out of the icon or
// pasted. It is shown zoomed, each pixel exactly over the cell it will be
// written to, and moves only in whole cells.
struct FloatingBlock {
  Bitmap pixels;  // at least 1×1; a pasted block may be larger than the icon
  Cell topLeft;   // the cell under the block's top-left pixel, on the icon or not
  // Where the block was last pressed, in pixels of its own display (origin
  // just inside its one-pixel border).
  double grabX = 0;
  double grabY = 0;
  // A new number whenever the editor gives a block new pixels (lift, paste),
  // so a view tells new pixels from a move without comparing them.
  unsigned revision = 0;

  // The cells the block covers.
  CellRect cells() const { return {topLeft.column, topLeft.row, pixels.width, pixels.height}; }
  // Its outer rectangle on the canvas.
  CanvasRect canvasRect() const { return FloatingBlockRect(topLeft, pixels.width, pixels.height); }

  // A press on the block (its own pixels) grabs it there.
  void Grab(double x, double y);
  // The pointer dragged over the block itself (its own pixels): it moves a
  // whole cell for every 12 pixels the pointer is away from the grab point.
  void DragOverItself(double x, double y);
  // The pointer dragged over the canvas beside the block (canvas pixels): it
  // stands on the cell nearest at or above and to the left of where its
  // corner would be if it followed the pointer exactly.
  void DragOverCanvas(double x, double y);
};

// What the clipboard gave a paste.
struct ClipboardPicture {
  enum class Status { kNone, kPicture, kTooLarge } status = Status::kNone;
  Bitmap picture;
};

// What an operation of the editor changed, as its views see it. The editor
// finds out itself, by comparing its state before and after each operation,
// so no operation can forget to say.
struct EditorChanges {
  bool pixels = false;    // the icon and its canvas (TakeDamage says where)
  bool overlays = false;  // rubber band, line preview, floating block
  bool pointer = false;   // the cell under the pointer, and the bands on it
  bool colours = false;   // primary, secondary or background colour
  bool tool = false;      // the current tool
  bool Any() const { return pixels || overlays || pointer || colours || tool; }
  bool operator==(const EditorChanges&) const = default;
};

// What the core asks of the world around it: the system clipboard, the one
// message it shows, and someone to tell what changed. The window implements
// it; tests use a fake.
class EditorHost {
 public:
  virtual ~EditorHost() = default;
  // Once at the end of every operation that changed something a view shows
  // (an operation made of others tells once, at its end).
  virtual void EditorChanged(const EditorChanges& changes) = 0;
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
  void SetHost(EditorHost* host) { host_ = host; }

  // ---- the editing colours ----
  // Left button, right button, and the colour written as transparent.
  Colour primary() const { return primary_; }
  Colour secondary() const { return secondary_; }
  Colour background() const { return background_; }
  void SetPrimary(Colour c);
  void SetSecondary(Colour c);
  // A new background colour changes no pixel: it changes which of them a
  // saved file makes transparent.
  void SetBackground(Colour c);
  // A colour picked with a button (a palette cell, a chooser): the left
  // button makes it primary, the right one secondary, any other neither.
  void GiveColourToButton(std::optional<MouseButton> button, Colour c);

  // ---- the icon, its canvas and undo ----
  const Image32& icon() const { return icon_; }
  const Canvas& canvas() const { return canvas_; }
  // The icon as it was before the last change that took a snapshot, if any.
  // One level only: an undo empties it.
  const std::optional<Image32>& undoSnapshot() const { return undoSnapshot_; }
  // The icon as it was before the last lift or paste; dropping the block makes
  // it the undo snapshot, so one undo takes back the whole move or paste.
  const Image32& snapshotBeforeLift() const { return snapshotBeforeLift_; }

  // Repaints the whole canvas from the icon, grid included.
  void RebuildCanvas();
  void TakeUndoSnapshot();
  // Restores the icon from the snapshot and empties it; nothing without one.
  void Undo();
  // A new icon from outside (New, a picture import): no snapshot is taken
  // and the one there stays; a gesture under way ends without writing.
  void ReplaceIcon(const Image32& icon);
  // The part of the canvas changed since the last call, for repainting: the
  // pen changes one cell's square, everything else the whole canvas.
  CanvasRect TakeDamage();

  // ---- tools and the gesture ----
  Tool tool() const { return tool_; }
  // A click on a tool button: a floating block is written where it floats,
  // the selection ends, and the tool changes.
  void SelectTool(Tool tool);

  // The cell the gesture is anchored at.
  Cell anchorCell() const { return anchor_; }
  // The cell under the pointer at its last move over the canvas (outside
  // the icon while a gesture drags beyond it). The readout and the bands
  // show it.
  Cell pointerCell() const { return pointer_; }
  // False until the pointer first moves over the canvas: the readout shows
  // no cell until then.
  bool pointerSeen() const { return pointerSeen_; }
  // From the press that anchors a gesture to its release (or to an operation
  // that cancels it).
  bool gestureActive() const { return gestureActive_; }
  const std::optional<RubberBand>& rubberBand() const { return rubberBand_; }
  // The selected cells: the rubber band left standing by a selection gesture
  // (or made by select-all, or around a block written by cut or copy).
  std::optional<CellRect> selection() const;
  bool HasSelection() const { return selection().has_value(); }
  const std::optional<LinePreview>& linePreview() const { return linePreview_; }

  // The pointer on the canvas, in canvas pixels (moves and releases keep
  // coming while a button is held beyond the canvas). A press while a block
  // floats drops it; a press while a selection stands lifts it (inside its
  // outline, and the block is grabbed at once) or ends it (outside); only
  // otherwise does it start a gesture of the current tool. With the pen every
  // press takes the undo snapshot first, whatever it goes on to do.
  void PressOnCanvas(MouseButton button, double x, double y);
  void MoveOnCanvas(MouseButtons held, double x, double y);
  void ReleaseOnCanvas(MouseButton button);

  // ---- the floating block ----
  const std::optional<FloatingBlock>& floatingBlock() const { return floating_; }
  bool HasFloatingBlock() const { return floating_.has_value(); }
  // A press on the block, in its own pixels, then drags over the block (its
  // own pixels) or over the canvas (canvas pixels): see FloatingBlock.
  void GrabFloatingBlock(double x, double y);
  void DragOverFloatingBlock(double x, double y);
  void DragOverCanvas(double x, double y);
  // Writes the block into the icon where it floats (pixels off the icon are
  // lost), ends the selection, and makes the icon from before the lift or
  // paste the undo snapshot.
  void DropFloatingBlock();
  // A press on the bare window background: a floating block is written.
  void PressOnWindowBackground();

  // ---- selection and clipboard ----
  // Ends whatever is under way on the canvas: the gesture, the rubber band
  // and the selection, the line preview, and a floating block, which is
  // discarded unwritten (callers that want it written drop it first).
  void CancelSelection();
  // Selects every cell. The outline then lies just outside the canvas, so it
  // does not show; the selection is there all the same.
  void SelectAll();
  // Puts the framed cells on the clipboard; the icon does not change.
  void CopySelection();
  // Fills the framed cells with the secondary colour and ends the selection.
  // Takes no snapshot: its callers take one first.
  void EraseSelection();
  // Floats the clipboard's picture at cell (1, 1), after keeping the icon as
  // it is for the undo of the paste.
  void PasteFromClipboard();

  // ---- whole-image transforms (each takes the undo snapshot) ----
  void Rotate();  // a quarter turn clockwise
  void MirrorLeftRight();
  void MirrorTopBottom();

  // ---- keys and commands ----
  // A key pressed anywhere in the window. Every key but Delete first writes a
  // floating block (Ctrl+C and Ctrl+X then select the cells it was written
  // on); Esc ends the selection, A too, and Ctrl+A selects all; Ctrl+C
  // copies; V pastes, with or without Ctrl; Ctrl+X erases without copying;
  // Delete discards a floating block unwritten and erases the framed cells.
  void PressKey(Key key, Modifiers modifiers);
  // What every toolbar command does first: a floating block is written where
  // it floats (and framed for cut and copy, so they act on it), and the
  // selection ends unless the command is cut, copy or paste.
  void PrepareForCommand(Command command);
  // Undo, cut, copy, paste, rotate and the mirrors: the commands the core
  // runs itself.
  static bool IsEditingCommand(Command command);
  // Runs an editing command, its preparation included; false (and nothing
  // done) for the others.
  bool RunCommand(Command command);

 private:
  // Marks one operation: the outermost scope compares what the views show
  // before and after, and tells the host once.
  class ChangeScope;
  struct Shown;
  Shown WhatViewsShow() const;

  Colour ColourFor(MouseButtons buttons) const;
  void FollowPointer(MouseButtons held, double x, double y);
  void ShowRubberBand(ShapeKind shape, bool filled);
  void CommitLine(MouseButton button);
  void CommitShape(MouseButton button);
  void FloodFillFromAnchor(MouseButton button);
  void LiftSelection();
  void SelectCells(const CellRect& cells);
  void SettleFloatingBlock(bool selectWhereDropped);
  void FillCells(const CellRect& cells, Colour c);
  Bitmap CopyOfCells(const CellRect& cells) const;
  void Damage(const CanvasRect& r);

  EditorHost* host_;
  int operationDepth_ = 0;
  unsigned pixelRevision_ = 0;  // counts changes of the icon's and the canvas's pixels
  Colour primary_ = kBlack;
  Colour secondary_ = kWhite;
  Colour background_ = kStartBackground;
  Image32 icon_ = Image32::Filled(kWhite);
  Canvas canvas_;
  std::optional<Image32> undoSnapshot_;
  Image32 snapshotBeforeLift_ = Image32::Filled(kWhite);
  CanvasRect damage_{};

  Tool tool_ = Tool::kPen;
  Cell anchor_;
  Cell pointer_;
  bool pointerSeen_ = false;
  bool gestureActive_ = false;
  std::optional<RubberBand> rubberBand_;
  std::optional<LinePreview> linePreview_;
  std::optional<FloatingBlock> floating_;
  unsigned blockRevision_ = 0;
};

}  // namespace tesmo
