// Selection, the floating block, the clipboard and the keys and toolbar
// buttons that drive them.
#include <gtest/gtest.h>

#include <vector>

#include "editor/editor.h"

namespace tesmo {
namespace {

constexpr Colour kRed = 0x000000FF;
constexpr Colour kBlue = 0x00FF0000;

class FakeHost : public EditorHost {
 public:
  std::vector<Bitmap> put;
  ClipboardPicture next;
  int pasteErrors = 0;
  void PutClipboard(const Bitmap& b) override {
    put.push_back(b);
    next = {ClipboardPicture::Status::kPicture, b};
  }
  ClipboardPicture TakeClipboard() override { return next; }
  void ShowPasteError() override { ++pasteErrors; }
};

// An image whose every cell has its own colour.
Image32 Numbered() {
  Image32 img;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) img.set(x, y, MakeColour(x * 8, y * 8, 0x40));
  return img;
}

class SelectionTest : public testing::Test {
 protected:
  SelectionTest() : ed(&host) {
    ed.ReplacePicture(Numbered());
    ed.secondary = kBlue;
  }
  // Selects columns c0..c1 and rows r0..r1 with the selection tool.
  void Select(int c0, int r0, int c1, int r1) {
    ed.ToolNo = kToolSelect;
    ed.MouseDown(kButtonLeft, 0, c0 * 12 + 5, r0 * 12 + 5);
    ed.MouseMove(kButtonLeft, 0, c1 * 12 + 5, r1 * 12 + 5);
    ed.MouseUp(kButtonLeft, 0, c1 * 12 + 5, r1 * 12 + 5);
  }
  FakeHost host;
  Editor ed;
};

TEST_F(SelectionTest, LiftInsideTheFrameMakesTheHoleAndKeepsTheFrame) {
  Select(3, 10, 5, 11);
  const ShapeOverlay frame = ed.Shape1;
  ed.MouseDown(kButtonLeft, 0, 40, 125);
  ASSERT_TRUE(ed.IsFloating());
  EXPECT_EQ(ed.floating.outerLeft(), 33);
  EXPECT_EQ(ed.floating.outerTop(), 117);
  EXPECT_EQ(ed.floating.outerWidth(), 42);
  EXPECT_EQ(ed.floating.outerHeight(), 30);
  EXPECT_EQ(ed.floating.grabX, 6);  // inside the block's border
  EXPECT_EQ(ed.floating.grabY, 7);
  for (int y = 10; y <= 11; ++y)
    for (int x = 3; x <= 5; ++x) {
      EXPECT_EQ(ed.picture().at(x, y), kBlue);
      EXPECT_EQ(ed.floating.pixels.at(x - 3, y - 10), Numbered().at(x, y));
    }
  EXPECT_EQ(ed.picture().at(2, 10), Numbered().at(2, 10));
  EXPECT_EQ(ed.Shape1, frame);
  EXPECT_EQ(ed.liftSnapshot(), Numbered());
}

TEST_F(SelectionTest, PressJustInsideLiftsAndOnTheEdgeCancels) {
  Select(3, 10, 5, 11);
  ed.MouseDown(kButtonLeft, 0, 34, 125);
  EXPECT_TRUE(ed.IsFloating());

  Editor other(&host);
  other.ToolNo = kToolSelect;
  other.MouseDown(kButtonLeft, 0, 41, 125);
  other.MouseMove(kButtonLeft, 0, 65, 137);
  other.MouseUp(kButtonLeft, 0, 65, 137);
  other.MouseDown(kButtonLeft, 0, 33, 125);  // on the frame's left edge
  EXPECT_FALSE(other.IsFloating());
  EXPECT_FALSE(other.Shape1.visible);
  EXPECT_EQ(other.picture(), Image32::Filled(kWhite));
}

TEST_F(SelectionTest, LiftMoveDropUndo) {
  Select(3, 3, 4, 4);
  ed.MouseDown(kButtonLeft, 0, 45, 45);
  ed.FloatDragOver(ed.floating.grabX + 24, ed.floating.grabY);  // two cells right
  EXPECT_EQ(ed.floating.col, 5);
  ed.MouseDown(kButtonLeft, 0, 300, 300);  // a press elsewhere drops it
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_FALSE(ed.Shape1.visible);
  EXPECT_EQ(ed.picture().at(5, 3), Numbered().at(3, 3));
  EXPECT_EQ(ed.picture().at(6, 4), Numbered().at(4, 4));
  EXPECT_EQ(ed.picture().at(3, 3), kBlue);
  ed.Undo();
  EXPECT_EQ(ed.picture(), Numbered());
}

TEST_F(SelectionTest, ALiftedBlockMovesOnceThePointerIsTwelvePixelsAway) {
  Select(3, 3, 4, 4);
  ed.MouseDown(kButtonLeft, 0, 45, 45);  // lift and grab at canvas (45, 45)
  ASSERT_TRUE(ed.IsFloating());
  // Canvas x to block x: minus the outer corner and the border.
  auto blockX = [&](double cx) { return cx - ed.floating.outerLeft() - 1; };
  ed.FloatDragOver(blockX(45 + 11), 45 - ed.floating.outerTop() - 1);
  EXPECT_EQ(ed.floating.col, 3);
  ed.FloatDragOver(blockX(45 + 12), 45 - ed.floating.outerTop() - 1);
  EXPECT_EQ(ed.floating.col, 4);
  ed.FloatDragOver(blockX(45 + 24), 45 - ed.floating.outerTop() - 1);
  EXPECT_EQ(ed.floating.col, 5);
  // Over the canvas the same pointer keeps it where it is.
  ed.CanvasDragOver(45 + 24, 45);
  EXPECT_EQ(ed.floating.col, 5);
  EXPECT_EQ(ed.floating.row, 3);
}

TEST_F(SelectionTest, DragOverTheBlockMovesInWholeCells) {
  const struct {
    double dx;
    int col;
  } cases[] = {{11, 4}, {12, 5}, {-11, 4}, {-12, 3}, {23.4, 5}, {23.5, 6}};
  for (const auto& c : cases) {
    ed.floating = {};
    ed.floating.visible = true;
    ed.floating.pixels = Bitmap(2, 2);
    ed.floating.col = 4;
    ed.floating.row = 4;
    ed.FloatMouseDown(10, 10);
    ed.FloatDragOver(10 + c.dx, 10);
    EXPECT_EQ(ed.floating.col, c.col) << c.dx;
    EXPECT_EQ(ed.floating.row, 4);
  }
}

TEST_F(SelectionTest, DragOverTheCanvasPlacesTheBlockAtOrBeforeThePointer) {
  const struct {
    double x, y;
    int col, row;
  } cases[] = {{55, 55, 4, 4}, {67, 55, 5, 4}, {54, 55, 3, 4}, {-40, 55, -4, 4}, {900, 2, 74, -1}};
  for (const auto& c : cases) {
    ed.floating.visible = true;
    ed.floating.pixels = Bitmap(2, 2);
    ed.floating.col = 4;
    ed.floating.row = 4;  // outer corner (45, 45)
    ed.FloatMouseDown(10, 10);
    ed.CanvasDragOver(c.x, c.y);
    EXPECT_EQ(ed.floating.col, c.col) << c.x;
    EXPECT_EQ(ed.floating.row, c.row) << c.y;
  }
}

TEST_F(SelectionTest, DropPartlyOutsideLosesOnlyThoseOutside) {
  Select(0, 0, 3, 3);
  ed.MouseDown(kButtonLeft, 0, 5, 5);
  ed.floating.col = -2;
  ed.floating.row = 30;
  ed.DropFloating();
  Image32 expected = Numbered();
  for (int y = 0; y <= 3; ++y)
    for (int x = 0; x <= 3; ++x) expected.set(x, y, kBlue);  // the hole
  for (int i = 2; i < 4; ++i)
    for (int j = 0; j < 2; ++j) expected.set(i - 2, 30 + j, Numbered().at(i, j));
  EXPECT_EQ(ed.picture(), expected);
}

TEST_F(SelectionTest, PasteOneByOneAndFortyByForty) {
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kRed)};
  ed.PasteClipboard();
  ASSERT_TRUE(ed.IsFloating());
  EXPECT_EQ(ed.floating.outerLeft(), 9);
  EXPECT_EQ(ed.floating.outerTop(), 9);
  EXPECT_EQ(ed.floating.outerWidth(), 18);
  EXPECT_EQ(ed.floating.outerHeight(), 18);
  ed.DropFloating();
  Image32 expected = Numbered();
  expected.set(1, 1, kRed);
  EXPECT_EQ(ed.picture(), expected);
  ed.Undo();
  EXPECT_EQ(ed.picture(), Numbered());

  Bitmap big(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) big.set(x, y, MakeColour(x, y, 7));
  host.next = {ClipboardPicture::Status::kPicture, big};
  ed.PasteClipboard();
  ed.DropFloating();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Colour expect = (x == 0 || y == 0) ? Numbered().at(x, y) : big.at(x - 1, y - 1);
      ASSERT_EQ(ed.picture().at(x, y), expect) << x << "," << y;
    }
}

TEST_F(SelectionTest, PasteWithEmptyClipboardChangesNothingVisible) {
  Select(1, 1, 2, 2);
  host.next = {};
  ed.PasteClipboard();
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.picture(), Numbered());
}

TEST_F(SelectionTest, PasteTooLargeShowsTheErrorAndNoBlock) {
  Select(1, 1, 2, 2);
  host.next = {ClipboardPicture::Status::kTooLarge, {}};
  ed.PasteClipboard();
  EXPECT_EQ(host.pasteErrors, 1);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_FALSE(ed.Shape1.visible);
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(kMaxPasteSide + 1, 1)};
  ed.PasteClipboard();
  EXPECT_EQ(host.pasteErrors, 2);
  EXPECT_FALSE(ed.IsFloating());
}

TEST_F(SelectionTest, CopyPutsExactlyTheSelectedCells) {
  Select(6, 2, 10, 5);  // 5 × 4
  ed.KeyDown(kKeyC, kCtrlKey);
  ASSERT_EQ(host.put.size(), 1u);
  const Bitmap& b = host.put[0];
  ASSERT_EQ(b.width, 5);
  ASSERT_EQ(b.height, 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.at(i, j), Numbered().at(6 + i, 2 + j));
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.picture(), Numbered());
  EXPECT_FALSE(ed.undoSnapshot().has_value());
}

TEST_F(SelectionTest, SelectAllShowsNoOutlineYetAPressLiftsEverything) {
  ed.KeyDown(kKeyA, kCtrlKey);
  EXPECT_EQ(ed.Shape1, (ShapeOverlay{-3, -3, 389, 389, 0, 1, true}));
  ed.MouseDown(kButtonLeft, 0, 380, 2);
  ASSERT_TRUE(ed.IsFloating());
  EXPECT_EQ(ed.floating.pixels.width, 32);
  EXPECT_EQ(ed.floating.pixels.height, 32);
  EXPECT_EQ(ed.floating.outerLeft(), -3);
  EXPECT_EQ(ed.floating.outerWidth(), 390);
}

TEST_F(SelectionTest, DeleteOnLiftedAndOnPastedBlocks) {
  Select(2, 2, 3, 3);
  ed.MouseDown(kButtonLeft, 0, 30, 30);
  Image32 withHole = ed.picture();
  ed.KeyDown(kKeyDelete, 0);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_EQ(ed.picture(), withHole);
  ed.Undo();
  EXPECT_EQ(ed.picture(), withHole) << "undo gives the icon with the hole";

  Editor p(&host);
  p.ReplacePicture(Numbered());
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(3, 3, kRed)};
  p.KeyDown(kKeyV, 0);
  ASSERT_TRUE(p.IsFloating());
  p.KeyDown(kKeyDelete, 0);
  EXPECT_FALSE(p.IsFloating());
  EXPECT_EQ(p.picture(), Numbered());
}

TEST_F(SelectionTest, KeysWhileABlockFloats) {
  // Ctrl+C: written where it floats, framed, copied; the frame stays.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(2, 3, kRed)};
  ed.KeyDown(kKeyV, kCtrlKey);
  ed.floating.col = 4;
  ed.floating.row = 6;
  ed.KeyDown(kKeyC, kCtrlKey);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_EQ(ed.picture().at(5, 8), kRed);
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.Shape1.left, 12 * 4 - 3);
  EXPECT_EQ(ed.Shape1.width, 12 * 2 + 5);
  ASSERT_EQ(host.put.size(), 1u);
  EXPECT_EQ(host.put.back(), Bitmap(2, 3, kRed));

  // Ctrl+Shift+C: written; nothing copied; no frame.
  ed.KeyDown(kKeyV, 0);
  ed.KeyDown(kKeyC, kCtrlKey | kShiftKey);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_FALSE(ed.Shape1.visible);
  EXPECT_EQ(host.put.size(), 1u);

  // V twice: the first block is written at (1, 1), a second floats there.
  Editor twice(&host);
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kRed)};
  twice.KeyDown(kKeyV, 0);
  twice.KeyDown(kKeyV, 0);
  EXPECT_EQ(twice.picture().at(1, 1), kRed);
  EXPECT_TRUE(twice.IsFloating());

  // Esc on a lifted block writes it where it floats and removes the frame.
  Select(2, 2, 2, 2);
  ed.MouseDown(kButtonLeft, 0, 29, 29);
  ed.FloatDragOver(ed.floating.grabX + 12, ed.floating.grabY);
  const Colour moved = ed.floating.pixels.at(0, 0);
  ed.KeyDown(kKeyEsc, 0);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_FALSE(ed.Shape1.visible);
  EXPECT_EQ(ed.picture().at(3, 2), moved);
}

TEST_F(SelectionTest, CtrlXErasesWithoutCopyingAndUndoBringsCellsBack) {
  Select(1, 1, 2, 2);
  ed.KeyDown(kKeyX, kCtrlKey);
  EXPECT_TRUE(host.put.empty());
  EXPECT_EQ(ed.picture().at(1, 1), kBlue);
  EXPECT_FALSE(ed.Shape1.visible);
  ed.Undo();
  EXPECT_EQ(ed.picture(), Numbered());

  // X or C without Ctrl only drop a block.
  Select(1, 1, 2, 2);
  ed.KeyDown(kKeyX, 0);
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.picture(), Numbered());
}

TEST_F(SelectionTest, ToolbarCutCopiesThenErases) {
  Select(1, 1, 2, 2);
  EXPECT_TRUE(ed.ToolbarCommand(4));
  ASSERT_EQ(host.put.size(), 1u);
  EXPECT_EQ(host.put[0].at(0, 0), Numbered().at(1, 1));
  EXPECT_EQ(ed.picture().at(2, 2), kBlue);
  ed.ToolbarCommand(3);
  EXPECT_EQ(ed.picture(), Numbered());
}

TEST_F(SelectionTest, ToolbarWhileABlockFloats) {
  // Undo: the block is dropped (snapshot from before the lift), then undone.
  Select(2, 2, 3, 3);
  ed.MouseDown(kButtonLeft, 0, 30, 30);
  ed.FloatDragOver(ed.floating.grabX + 36, ed.floating.grabY);
  ed.ToolbarCommand(3);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_FALSE(ed.Shape1.visible);
  EXPECT_EQ(ed.picture(), Numbered());

  // Copy: written, re-selected, copied; the frame stays.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(2, 2, kRed)};
  ed.ToolbarCommand(6);
  ASSERT_TRUE(ed.IsFloating());
  ed.ToolbarCommand(5);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.picture().at(2, 2), kRed);
  EXPECT_EQ(host.put.back(), Bitmap(2, 2, kRed));

  // Paste while a block floats: the block is written, the new one floats, no re-selection.
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kBlue)};
  ed.KeyDown(kKeyV, 0);
  ed.floating.col = 20;
  host.next = {ClipboardPicture::Status::kPicture, Bitmap(1, 1, kRed)};
  ed.ToolbarCommand(6);
  EXPECT_EQ(ed.picture().at(20, 1), kBlue);
  EXPECT_TRUE(ed.IsFloating());
  EXPECT_FALSE(ed.Shape1.visible);

  // A tool button: the block is written, the selection ends, the tool changes.
  ed.SelectTool(kToolLine);
  EXPECT_EQ(ed.picture().at(1, 1), kRed);
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_EQ(ed.ToolNo, kToolLine);
}

TEST_F(SelectionTest, CutOrCopyWithNothingSelectedDoNothing) {
  ed.ToolbarCommand(4);
  ed.ToolbarCommand(5);
  ed.KeyDown(kKeyC, kCtrlKey);
  EXPECT_TRUE(host.put.empty());
  EXPECT_EQ(ed.picture(), Numbered());
  EXPECT_FALSE(ed.undoSnapshot().has_value());
}

TEST_F(SelectionTest, BackgroundPressSettlesTheBlockOnly) {
  Select(2, 2, 2, 2);
  ed.MouseDown(kButtonLeft, 0, 29, 29);
  ed.FloatDragOver(ed.floating.grabX + 12, ed.floating.grabY);
  ed.BackgroundMouseDown();
  EXPECT_FALSE(ed.IsFloating());
  EXPECT_EQ(ed.picture().at(3, 2), Numbered().at(2, 2));
  EXPECT_FALSE(ed.Shape1.visible);
}

}  // namespace
}  // namespace tesmo

namespace tesmo {
namespace {

// The pointer goes on moving over the canvas after the frame is drawn; the
// frame, not the pointer, says which cells the commands act on.
TEST_F(SelectionTest, CommandsActOnTheFramedCellsWhereverThePointerWent) {
  Select(3, 10, 5, 11);
  ed.MouseMove(0, 0, 4 * 12 + 5, 10 * 12 + 5);  // hover inside the frame
  ed.MouseDown(kButtonLeft, 0, 4 * 12 + 5, 10 * 12 + 5);
  ASSERT_TRUE(ed.IsFloating());
  EXPECT_EQ(ed.floating.pixels.width, 3);
  EXPECT_EQ(ed.floating.pixels.height, 2);
  for (int y = 10; y <= 11; ++y)
    for (int x = 3; x <= 5; ++x) EXPECT_EQ(ed.picture().at(x, y), kBlue) << x << "," << y;

  const struct { int key, shift; } erasers[] = {{kKeyDelete, 0}, {kKeyX, kCtrlKey}};
  for (const auto& e : erasers) {
    Editor other(&host);
    other.ReplacePicture(Numbered());
    other.secondary = kBlue;
    other.ToolNo = kToolSelect;
    other.MouseDown(kButtonLeft, 0, 3 * 12 + 5, 10 * 12 + 5);
    other.MouseMove(kButtonLeft, 0, 5 * 12 + 5, 11 * 12 + 5);
    other.MouseUp(kButtonLeft, 0, 5 * 12 + 5, 11 * 12 + 5);
    other.MouseMove(0, 0, 300, 20);  // far away
    other.KeyDown(e.key, e.shift);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool framed = x >= 3 && x <= 5 && y >= 10 && y <= 11;
        ASSERT_EQ(other.picture().at(x, y), framed ? kBlue : Numbered().at(x, y))
            << e.key << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace tesmo
