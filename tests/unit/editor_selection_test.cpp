// Selection, the floating block, the clipboard and the keys and toolbar
// buttons that drive them.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "editor/editor.h"

namespace tesmo {
namespace {

constexpr Colour kRed = 0x000000FF;
constexpr Colour kBlue = 0x00FF0000;
// Designated initializers must follow the declaration order of Modifiers, hence shift before ctrl
// below; the fields left out take their defaults.
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};

// Keeps every bitmap copied. PutClipboard also makes the next paste return that bitmap, so a copy
// followed by V floats what was copied.
class FakeHost : public EditorHost {
 public:
  std::vector<Bitmap> put;
  // What TakeClipboard answers. Tests assign it before each paste, and {} stands for a clipboard
  // with no picture.
  ClipboardPicture next;
  int pasteErrors = 0;
  std::vector<EditorChanges> changes;
  void EditorChanged(const EditorChanges& c) override { changes.push_back(c); }
  void PutClipboard(const Bitmap& b) override {
    put.push_back(b);
    next = {ClipboardPicture::Status::kPicture, b};
  }
  ClipboardPicture TakeClipboard() override { return next; }
  void ShowPasteError() override { ++pasteErrors; }
};

// An image whose every cell has its own colour.
Image32 Numbered() {
  // x*8 and y*8 run 0..248 over the 32 columns and rows, so no two cells share a colour and a test
  // can tell which cell moved where.
  Image32 img;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) img.set(x, y, MakeColour(x * 8, y * 8, 0x40));
  return img;
}

class SelectionTest : public testing::Test {
 protected:
  // Every test starts from the numbered icon with blue as the secondary colour; blue is what
  // lifting and erasing leave in the vacated cells, as the holes checked below show.
  SelectionTest() : ed(&host) {
    ed.ReplaceIcon(Numbered());
    ed.SetSecondary(kBlue);
  }
  // Selects columns c0..c1 and rows r0..r1 with the selection tool.
  void Select(int c0, int r0, int c1, int r1) {
    ed.SelectTool(Tool::kSelection);
    // Pixel c*12+5 lies inside cell c, so Select(3, 10, 5, 11) frames CellRect{3, 10, 3, 2}, with
    // both end cells included.
    ed.PressOnCanvas(MouseButton::kLeft, c0 * 12 + 5, r0 * 12 + 5);
    ed.MoveOnCanvas(MouseButton::kLeft, c1 * 12 + 5, r1 * 12 + 5);
    ed.ReleaseOnCanvas(MouseButton::kLeft);
  }
  // Puts the floating block on `cell` as a drag does: grabbed at its first
  // pixel, dragged over the canvas to where that pixel's square goes.
  void MoveBlockTo(Cell cell) {
    // Block pixel 0 lies one inside the outer corner, at canvas 12*column − 2 (34 for column 3),
    // so dragging it to that pixel puts topLeft exactly on the cell.
    ed.GrabFloatingBlock(0, 0);
    ed.DragOverCanvas(12 * cell.column - 2, 12 * cell.row - 2);
    // A failed ASSERT here returns only from this helper; the test itself goes on.
    ASSERT_EQ(ed.floatingBlock()->topLeft, cell);
  }
  FakeHost host;
  Editor ed;
};

TEST_F(SelectionTest, LiftInsideTheFrameMakesTheHoleAndKeepsTheFrame) {
  Select(3, 10, 5, 11);
  const std::optional<RubberBand> frame = ed.rubberBand();
  ASSERT_EQ(ed.selection(), (CellRect{3, 10, 3, 2}));
  // The frame is {33, 117, 41, 29} and 40, 125 lies strictly inside it, so the press lifts the
  // cells instead of starting a new selection.
  ed.PressOnCanvas(MouseButton::kLeft, 40, 125);
  ASSERT_TRUE(ed.HasFloatingBlock());
  EXPECT_EQ(ed.floatingBlock()->topLeft, (Cell{3, 10}));
  // One pixel wider and taller than the frame the block was lifted from.
  EXPECT_EQ(ed.floatingBlock()->canvasRect(), (CanvasRect{33, 117, 42, 30}));
  // The press less the block's outer corner less one: 40 − 33 − 1 = 6 and 125 − 117 − 1 = 7.
  EXPECT_EQ(ed.floatingBlock()->grabX, 6);  // inside the block's border
  EXPECT_EQ(ed.floatingBlock()->grabY, 7);
  for (int y = 10; y <= 11; ++y)
    for (int x = 3; x <= 5; ++x) {
      EXPECT_EQ(ed.icon().at(x, y), kBlue);
      EXPECT_EQ(ed.floatingBlock()->pixels.at(x - 3, y - 10), Numbered().at(x, y));
    }
  EXPECT_EQ(ed.icon().at(2, 10), Numbered().at(2, 10));
  EXPECT_EQ(ed.rubberBand(), frame);
  // The snapshot from before the lift is what undo later returns to.
  EXPECT_EQ(ed.snapshotBeforeLift(), Numbered());
}

TEST_F(SelectionTest, PressJustInsideLiftsAndOnTheEdgeCancels) {
  Select(3, 10, 5, 11);
  // 34 is the first column strictly inside the frame's left line at 33.
  ed.PressOnCanvas(MouseButton::kLeft, 34, 125);
  EXPECT_TRUE(ed.HasFloatingBlock());

  // A white editor given the same frame by pixels 41..65 and 125..137, which are cells 3..5 and
  // rows 10..11.
  Editor other(&host);
  other.SelectTool(Tool::kSelection);
  other.PressOnCanvas(MouseButton::kLeft, 41, 125);
  other.MoveOnCanvas(MouseButton::kLeft, 65, 137);
  other.ReleaseOnCanvas(MouseButton::kLeft);
  other.PressOnCanvas(MouseButton::kLeft, 33, 125);  // on the frame's left edge
  // A press on the edge counts as outside: the selection ends and nothing is lifted, so no hole is
  // made.
  EXPECT_FALSE(other.HasFloatingBlock());
  EXPECT_FALSE(other.rubberBand().has_value());
  EXPECT_EQ(other.icon(), Image32::Filled(kWhite));
}

TEST_F(SelectionTest, LiftMoveDropUndo) {
  Select(3, 3, 4, 4);
  // 45 lies in cell 3, inside the frame of cells 3..4, so this press lifts them.
  ed.PressOnCanvas(MouseButton::kLeft, 45, 45);
  ed.DragOverFloatingBlock(ed.floatingBlock()->grabX + 24,
                           ed.floatingBlock()->grabY);  // two cells right
  EXPECT_EQ(ed.floatingBlock()->topLeft.column, 5);
  ed.PressOnCanvas(MouseButton::kLeft, 300, 300);  // a press elsewhere drops it
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_FALSE(ed.rubberBand().has_value());
  // Each moved cell sits two columns right of where it came from, and the cells it left hold the
  // secondary colour.
  EXPECT_EQ(ed.icon().at(5, 3), Numbered().at(3, 3));
  EXPECT_EQ(ed.icon().at(6, 4), Numbered().at(4, 4));
  EXPECT_EQ(ed.icon().at(3, 3), kBlue);
  ed.Undo();
  // One undo goes back past both the lift and the drop.
  EXPECT_EQ(ed.icon(), Numbered());
}

TEST_F(SelectionTest, ALiftedBlockMovesOnceThePointerIsTwelvePixelsAway) {
  Select(3, 3, 4, 4);
  ed.PressOnCanvas(MouseButton::kLeft, 45, 45);  // lift and grab at canvas (45, 45)
  ASSERT_TRUE(ed.HasFloatingBlock());
  // Canvas pixels to block pixels: minus the outer corner and the border.
  auto blockX = [&](double cx) { return cx - ed.floatingBlock()->canvasRect().left - 1; };
  auto blockY = [&](double cy) { return cy - ed.floatingBlock()->canvasRect().top - 1; };
  // 11 pixels past the grab is not yet a whole cell.
  ed.DragOverFloatingBlock(blockX(45 + 11), blockY(45));
  EXPECT_EQ(ed.floatingBlock()->topLeft.column, 3);
  ed.DragOverFloatingBlock(blockX(45 + 12), blockY(45));
  EXPECT_EQ(ed.floatingBlock()->topLeft.column, 4);
  ed.DragOverFloatingBlock(blockX(45 + 24), blockY(45));
  EXPECT_EQ(ed.floatingBlock()->topLeft.column, 5);
  // Over the canvas the same pointer keeps it where it is.
  ed.DragOverCanvas(45 + 24, 45);
  EXPECT_EQ(ed.floatingBlock()->topLeft.column, 5);
  EXPECT_EQ(ed.floatingBlock()->topLeft.row, 3);
}

TEST_F(SelectionTest, DragOverTheBlockMovesInWholeCells) {
  const struct {
    double dx;
    int col;
  } cases[] = {{11, 4}, {12, 5}, {-11, 4}, {-12, 3}, {23.4, 5}, {23.5, 6}};
  // The offset from the grab is rounded to a whole pixel, then counted in cells of 12 toward zero.
  // 23.4 gives 23, one cell; 23.5 gives 24, two cells; −11 moves no cell; −12 moves one cell left.
  for (const auto& c : cases) {
    FloatingBlock block{Bitmap(2, 2), Cell{4, 4}};
    block.Grab(10, 10);
    block.DragOverItself(10 + c.dx, 10);
    EXPECT_EQ(block.topLeft, (Cell{c.col, 4})) << c.dx;
  }
}

TEST_F(SelectionTest, DragOverTheCanvasPlacesTheBlockAtOrBeforeThePointer) {
  const struct {
    double x, y;
    int col, row;
  } cases[] = {{55, 55, 4, 4}, {67, 55, 5, 4}, {54, 55, 3, 4}, {-40, 55, -4, 4}, {900, 2, 74, -1}};
  // Grabbed at block pixel 10, a pointer at 55 keeps column 4, one pixel less falls to column 3,
  // and 67 reaches column 5. Off the canvas the cell numbers run below 0 (−40 gives −4, y 2 gives
  // row −1) and past 31 (900 gives 74) without clamping.
  for (const auto& c : cases) {
    FloatingBlock block{Bitmap(2, 2), Cell{4, 4}};
    ASSERT_EQ(block.canvasRect().left, 45);  // outer corner (45, 45)
    block.Grab(10, 10);
    block.DragOverCanvas(c.x, c.y);
    EXPECT_EQ(block.topLeft, (Cell{c.col, c.row})) << c.x << "," << c.y;
  }
}

TEST_F(SelectionTest, DropPartlyOutsideLosesOnlyThoseOutside) {
  Select(0, 0, 3, 3);
  // Lifts the 4×4 block of cells 0..3 by pressing inside its frame at 5, 5.
  ed.PressOnCanvas(MouseButton::kLeft, 5, 5);
  // With topLeft at column −2 and row 30, only block columns 2..3 and rows 0..1 land on the icon,
  // at columns 0..1 and rows 30..31; the rest falls off.
  MoveBlockTo({-2, 30});
  ed.DropFloatingBlock();
  Image32 expected = Numbered();
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 3; ++x) expected.set(x, y, kBlue);  // the hole
  // The landed quarter: block cell (i, j) goes to icon cell (i − 2, 30 + j).
  for (int i = 2; i < 4; ++i)
    for (int j = 0; j < 2; ++j) expected.set(i - 2, 30 + j, Numbered().at(i, j));
  EXPECT_EQ(ed.icon(), expected);
}

TEST_F(SelectionTest, PasteOneByOneAndFortyByForty) {
  // With no selection, a paste floats at cell (1, 1). Its outer rect starts at 12*1 − 3 = 9 and is
  // 18 wide: one cell plus border and margin.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kRed)};
  ed.PasteFromClipboard();
  ASSERT_TRUE(ed.HasFloatingBlock());
  EXPECT_EQ(ed.floatingBlock()->topLeft, (Cell{1, 1}));
  EXPECT_EQ(ed.floatingBlock()->canvasRect(), (CanvasRect{9, 9, 18, 18}));
  ed.DropFloatingBlock();
  Image32 expected = Numbered();
  expected.set(1, 1, kRed);
  EXPECT_EQ(ed.icon(), expected);
  // The drop of a pasted block can be undone back to the numbered icon.
  ed.Undo();
  EXPECT_EQ(ed.icon(), Numbered());

  // 40×40 is bigger than the icon yet accepted. Dropped at (1, 1), row and column 0 keep their old
  // colours, every other icon cell (x, y) takes big's (x − 1, y − 1), and the rest falls off.
  Bitmap big(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) big.set(x, y, MakeColour(x, y, 7));
  host.next = {ClipboardPicture::Status::kPicture, big};
  ed.PasteFromClipboard();
  ed.DropFloatingBlock();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Colour expect = (x == 0 || y == 0) ? Numbered().at(x, y) : big.at(x - 1, y - 1);
      ASSERT_EQ(ed.icon().at(x, y), expect) << x << "," << y;
    }
}

TEST_F(SelectionTest, PasteWithEmptyClipboardChangesNothingVisible) {
  Select(1, 1, 2, 2);
  // A default picture: no block floats, and the standing selection is kept.
  host.next = {};
  ed.PasteFromClipboard();
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.icon(), Numbered());
}

TEST_F(SelectionTest, PasteTooLargeShowsTheErrorAndNoBlock) {
  Select(1, 1, 2, 2);
  host.next = {ClipboardPicture::Status::kTooLarge, {}};
  ed.PasteFromClipboard();
  // A too-large answer shows the error once and also ends the selection.
  EXPECT_EQ(host.pasteErrors, 1);
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_FALSE(ed.rubberBand().has_value());
  // A picture one pixel wider than kMaxPasteSide is refused the same way, even though the host
  // reports it as a picture.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(kMaxPasteSide + 1, 1)};
  ed.PasteFromClipboard();
  EXPECT_EQ(host.pasteErrors, 2);
  EXPECT_FALSE(ed.HasFloatingBlock());
}

TEST_F(SelectionTest, CopyPutsExactlyTheSelectedCells) {
  Select(6, 2, 10, 5);  // 5 × 4
  ed.PressKey(Key::kC, kCtrl);
  // Exactly one bitmap is put.
  ASSERT_EQ(host.put.size(), 1u);
  const Bitmap& b = host.put[0];
  ASSERT_EQ(b.width, 5);
  ASSERT_EQ(b.height, 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.at(i, j), Numbered().at(6 + i, 2 + j));
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.icon(), Numbered());
  // Copy changes no pixel, so it takes no undo snapshot.
  EXPECT_FALSE(ed.undoSnapshot().has_value());
}

TEST_F(SelectionTest, SelectAllShowsNoOutlineYetAPressLiftsEverything) {
  ed.PressKey(Key::kA, kCtrl);
  EXPECT_EQ(ed.selection(), (CellRect{0, 0, 32, 32}));
  // The frame of all cells runs from −3 to 386, partly off the canvas.
  EXPECT_EQ(RubberBandRect(*ed.selection()), (CanvasRect{-3, -3, 389, 389}));
  // 380, 2 lies strictly inside that frame, so the press lifts all 32×32 cells.
  ed.PressOnCanvas(MouseButton::kLeft, 380, 2);
  ASSERT_TRUE(ed.HasFloatingBlock());
  EXPECT_EQ(ed.floatingBlock()->pixels.width, 32);
  EXPECT_EQ(ed.floatingBlock()->pixels.height, 32);
  EXPECT_EQ(ed.floatingBlock()->canvasRect(), (CanvasRect{-3, -3, 390, 390}));
}

TEST_F(SelectionTest, DeleteOnLiftedAndOnPastedBlocks) {
  Select(2, 2, 3, 3);
  ed.PressOnCanvas(MouseButton::kLeft, 30, 30);
  Image32 withHole = ed.icon();
  // Deleting a lifted block leaves the hole it came from and brings no pixels back.
  ed.PressKey(Key::kDelete, {});
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_EQ(ed.icon(), withHole);
  ed.Undo();
  EXPECT_EQ(ed.icon(), withHole) << "undo gives the icon with the hole";

  // A pasted block never touched the icon, so deleting it leaves the icon as it was.
  Editor p(&host);
  p.ReplaceIcon(Numbered());
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(3, 3, kRed)};
  p.PressKey(Key::kV, {});
  ASSERT_TRUE(p.HasFloatingBlock());
  p.PressKey(Key::kDelete, {});
  EXPECT_FALSE(p.HasFloatingBlock());
  EXPECT_EQ(p.icon(), Numbered());
}

TEST_F(SelectionTest, KeysWhileABlockFloats) {
  // Ctrl+C: written where it floats, framed, copied; the frame stays.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(2, 3, kRed)};
  // V pastes with Ctrl held as well.
  ed.PressKey(Key::kV, kCtrl);
  MoveBlockTo({4, 6});
  ed.PressKey(Key::kC, kCtrl);
  EXPECT_FALSE(ed.HasFloatingBlock());
  // (5, 8) is the block's last cell: it covers columns 4..5 and rows 6..8.
  EXPECT_EQ(ed.icon().at(5, 8), kRed);
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.selection(), (CellRect{4, 6, 2, 3}));
  // The new frame starts 3 pixels left of cell 4 (45) and spans two cells plus 5 (29).
  EXPECT_EQ(RubberBandRect(*ed.selection()).left, 12 * 4 - 3);
  EXPECT_EQ(RubberBandRect(*ed.selection()).width, 12 * 2 + 5);
  ASSERT_EQ(host.put.size(), 1u);
  EXPECT_EQ(host.put.back(), Bitmap(2, 3, kRed));

  // Ctrl+Shift+C: written; nothing copied; no frame.
  ed.PressKey(Key::kV, {});
  ed.PressKey(Key::kC, kCtrlShift);
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_FALSE(ed.rubberBand().has_value());
  // Still one bitmap: Ctrl+Shift+C did not copy.
  EXPECT_EQ(host.put.size(), 1u);

  // V twice: the first block is written at (1, 1), a second floats there.
  Editor twice(&host);
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kRed)};
  twice.PressKey(Key::kV, {});
  twice.PressKey(Key::kV, {});
  EXPECT_EQ(twice.icon().at(1, 1), kRed);
  EXPECT_TRUE(twice.HasFloatingBlock());

  // Esc on a lifted block writes it where it floats and removes the frame.
  Select(2, 2, 2, 2);
  ed.PressOnCanvas(MouseButton::kLeft, 29, 29);
  // 12 block pixels right moves the block one column, to cell 3.
  ed.DragOverFloatingBlock(ed.floatingBlock()->grabX + 12, ed.floatingBlock()->grabY);
  const Colour moved = ed.floatingBlock()->pixels.at(0, 0);
  ed.PressKey(Key::kEscape, {});
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_FALSE(ed.rubberBand().has_value());
  EXPECT_EQ(ed.icon().at(3, 2), moved);
}

TEST_F(SelectionTest, CtrlXErasesWithoutCopyingAndUndoBringsCellsBack) {
  Select(1, 1, 2, 2);
  // Ctrl+X fills the framed cells with the secondary colour and ends the frame, without copying.
  ed.PressKey(Key::kX, kCtrl);
  EXPECT_TRUE(host.put.empty());
  EXPECT_EQ(ed.icon().at(1, 1), kBlue);
  EXPECT_FALSE(ed.rubberBand().has_value());
  ed.Undo();
  EXPECT_EQ(ed.icon(), Numbered());

  // X or C without Ctrl only drop a block.
  Select(1, 1, 2, 2);
  ed.PressKey(Key::kX, {});
  // Nothing floats, so X alone leaves both the selection and the pixels as they were.
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.icon(), Numbered());
}

TEST_F(SelectionTest, ToolbarCutCopiesThenErases) {
  Select(1, 1, 2, 2);
  // RunCommand returns true here; unlike Ctrl+X, the toolbar cut copies first.
  EXPECT_TRUE(ed.RunCommand(Command::kCut));
  ASSERT_EQ(host.put.size(), 1u);
  EXPECT_EQ(host.put[0].at(0, 0), Numbered().at(1, 1));
  EXPECT_EQ(ed.icon().at(2, 2), kBlue);
  ed.RunCommand(Command::kUndo);
  EXPECT_EQ(ed.icon(), Numbered());
}

TEST_F(SelectionTest, ToolbarWhileABlockFloats) {
  // Undo: the block is dropped (snapshot from before the lift), then undone.
  Select(2, 2, 3, 3);
  ed.PressOnCanvas(MouseButton::kLeft, 30, 30);
  // Three cells right.
  ed.DragOverFloatingBlock(ed.floatingBlock()->grabX + 36, ed.floatingBlock()->grabY);
  ed.RunCommand(Command::kUndo);
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_FALSE(ed.rubberBand().has_value());
  // Undo drops the moved block and goes back to the snapshot from before the lift, so neither the
  // move nor the hole remains.
  EXPECT_EQ(ed.icon(), Numbered());

  // Copy: written, re-selected, copied; the frame stays.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(2, 2, kRed)};
  // With no selection, the pasted block floats at (1, 1) and so covers (2, 2).
  ed.RunCommand(Command::kPaste);
  ASSERT_TRUE(ed.HasFloatingBlock());
  ed.RunCommand(Command::kCopy);
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.icon().at(2, 2), kRed);
  ASSERT_FALSE(host.put.empty());
  EXPECT_EQ(host.put.back(), Bitmap(2, 2, kRed));

  // Paste while a block floats: the block is written, the new one floats, no re-selection.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kBlue)};
  ed.PressKey(Key::kV, {});
  // Moved away from (1, 1) so that the next paste can be told apart from it.
  MoveBlockTo({20, 1});
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kRed)};
  ed.RunCommand(Command::kPaste);
  // The blue block is written where it floated; the new red one floats at (1, 1) without a frame.
  EXPECT_EQ(ed.icon().at(20, 1), kBlue);
  EXPECT_TRUE(ed.HasFloatingBlock());
  EXPECT_FALSE(ed.rubberBand().has_value());

  // A tool button: the block is written, the selection ends, the tool changes.
  ed.SelectTool(Tool::kLine);
  // Choosing a tool writes the red block at (1, 1) before the tool changes.
  EXPECT_EQ(ed.icon().at(1, 1), kRed);
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_EQ(ed.tool(), Tool::kLine);
}

TEST_F(SelectionTest, CutOrCopyWithNothingSelectedDoNothing) {
  ed.RunCommand(Command::kCut);
  ed.RunCommand(Command::kCopy);
  ed.PressKey(Key::kC, kCtrl);
  // With nothing framed, neither copy nor cut puts anything on the clipboard or changes a pixel.
  EXPECT_TRUE(host.put.empty());
  EXPECT_EQ(ed.icon(), Numbered());
  EXPECT_FALSE(ed.undoSnapshot().has_value());
}

// Selecting by key or command frames cells of its own; the cell under the
// pointer, which the readout and the bands show, stays where the pointer is.
TEST_F(SelectionTest, SelectingByKeyLeavesThePointerCellAlone) {
  // Pointer over cell (7, 9).
  ed.MoveOnCanvas({}, 7 * 12 + 5, 9 * 12 + 5);
  ed.PressKey(Key::kA, kCtrl);
  EXPECT_EQ(ed.selection(), (CellRect{0, 0, 32, 32}));
  EXPECT_EQ(ed.pointerCell(), (Cell{7, 9}));
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(2, 2, kRed)};
  ed.PressKey(Key::kV, {});
  ed.PressKey(Key::kC, kCtrl);
  // The V block floated at (1, 1) and Ctrl+C framed it there, yet the pointer cell still reads (7,
  // 9).
  EXPECT_EQ(ed.selection(), (CellRect{1, 1, 2, 2}));
  EXPECT_EQ(ed.pointerCell(), (Cell{7, 9}));
}

TEST_F(SelectionTest, BackgroundPressSettlesTheBlockOnly) {
  Select(2, 2, 2, 2);
  ed.PressOnCanvas(MouseButton::kLeft, 29, 29);
  ed.DragOverFloatingBlock(ed.floatingBlock()->grabX + 12, ed.floatingBlock()->grabY);
  // A press off the canvas writes the block at its new cell, column 3 of row 2, and removes the
  // frame.
  ed.PressOnWindowBackground();
  EXPECT_FALSE(ed.HasFloatingBlock());
  EXPECT_EQ(ed.icon().at(3, 2), Numbered().at(2, 2));
  EXPECT_FALSE(ed.rubberBand().has_value());
}

}  // namespace
}  // namespace tesmo

namespace tesmo {
namespace {

// The pointer goes on moving over the canvas after the frame is drawn; the
// frame, not the pointer, says which cells the commands act on.
TEST_F(SelectionTest, CommandsActOnTheFramedCellsWhereverThePointerWent) {
  Select(3, 10, 5, 11);
  ed.MoveOnCanvas({}, 4 * 12 + 5, 10 * 12 + 5);  // hover inside the frame
  // Pressing inside the frame lifts all the framed cells, 3 × 2, not just the hovered cell.
  ed.PressOnCanvas(MouseButton::kLeft, 4 * 12 + 5, 10 * 12 + 5);
  ASSERT_TRUE(ed.HasFloatingBlock());
  EXPECT_EQ(ed.floatingBlock()->pixels.width, 3);
  EXPECT_EQ(ed.floatingBlock()->pixels.height, 2);
  for (int y = 10; y <= 11; ++y)
    for (int x = 3; x <= 5; ++x) EXPECT_EQ(ed.icon().at(x, y), kBlue) << x << "," << y;

  const struct {
    Key key;
    Modifiers modifiers;
  } erasers[] = {{Key::kDelete, {}}, {Key::kX, kCtrl}};
  // Each eraser runs on a fresh editor with the same frame and a pointer moved far outside it.
  for (const auto& e : erasers) {
    Editor other(&host);
    other.ReplaceIcon(Numbered());
    other.SetSecondary(kBlue);
    other.SelectTool(Tool::kSelection);
    other.PressOnCanvas(MouseButton::kLeft, 3 * 12 + 5, 10 * 12 + 5);
    other.MoveOnCanvas(MouseButton::kLeft, 5 * 12 + 5, 11 * 12 + 5);
    other.ReleaseOnCanvas(MouseButton::kLeft);
    other.MoveOnCanvas({}, 300, 20);  // far away
    other.PressKey(e.key, e.modifiers);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool framed = x >= 3 && x <= 5 && y >= 10 && y <= 11;
        // Exactly the framed cells take the secondary colour; every other cell keeps its numbered
        // colour.
        ASSERT_EQ(other.icon().at(x, y), framed ? kBlue : Numbered().at(x, y))
            << static_cast<int>(e.key) << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace tesmo
