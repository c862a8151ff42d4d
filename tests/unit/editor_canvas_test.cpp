// The canvas view, the undo snapshot and the position readout.
#include <gtest/gtest.h>

#include "editor/editor.h"

namespace tesmo {
namespace {

constexpr Colour kRed = 0x000000FF;

TEST(Canvas, CellIsElevenSquareWithGridOnTheTwelfthLine) {
  Image32 img = Image32::Filled(kWhite);
  img.set(4, 7, kRed);
  const Canvas c = RenderCanvas(img);
  for (int y = 84; y <= 94; ++y)
    for (int x = 48; x <= 58; ++x) ASSERT_EQ(c.at(x, y), kRed) << x << "," << y;
  EXPECT_EQ(c.at(59, 89), kGridColour);  // grid line right of the cell
  EXPECT_EQ(c.at(53, 95), kGridColour);  // grid line below it
  EXPECT_EQ(c.at(47, 89), kGridColour);  // grid line of the cell to the left
  EXPECT_EQ(c.at(12 * 4 + 11, 12 * 7 + 5), kGridColour);
  EXPECT_EQ(c.at(60, 89), kWhite);
  // The last grid lines lie on column and row 383.
  EXPECT_EQ(c.at(383, 0), kGridColour);
  EXPECT_EQ(c.at(0, 383), kGridColour);
  EXPECT_EQ(c.at(0, 0), kWhite);
}

// Where what the editor holds in cells lies on the canvas.
TEST(Canvas, GeometryOfCellsOnTheCanvas) {
  EXPECT_EQ(CellSquare({4, 7}), (CanvasRect{48, 84, 11, 11}));
  // The rubber band runs two pixels outside the grid lines round its cells.
  EXPECT_EQ(RubberBandRect({3, 10, 3, 2}), (CanvasRect{33, 117, 41, 29}));
  EXPECT_EQ(RubberBandRect({0, 0, 32, 32}), (CanvasRect{-3, -3, 389, 389}));
  // A block's squares lie exactly over its cells, inside a border and a margin.
  EXPECT_EQ(FloatingBlockRect({3, 10}, 3, 2), (CanvasRect{33, 117, 42, 30}));
  EXPECT_EQ(FloatingBlockRect({-2, 30}, 1, 1), (CanvasRect{-27, 357, 18, 18}));
  EXPECT_EQ(LinePointOfCell({2, 3}), (CanvasPoint{27, 39}));
  EXPECT_EQ(ColumnBandRect(8), (CanvasRect{95, -1, 13, 386}));
  EXPECT_EQ(RowBandRect(16), (CanvasRect{-1, 191, 386, 13}));
  // Strictly between left and left + width, top and top + height: a press on
  // the outline's left or top line is outside.
  const CanvasRect frame = RubberBandRect({3, 10, 3, 2});
  EXPECT_TRUE(frame.ContainsStrictly(34, 125));
  EXPECT_FALSE(frame.ContainsStrictly(33, 125));
  EXPECT_TRUE(frame.ContainsStrictly(73, 145));
  EXPECT_FALSE(frame.ContainsStrictly(74, 145));
  EXPECT_FALSE(frame.ContainsStrictly(50, 146));
}

TEST(Canvas, EditorStartsWhiteWithGridAndNoUndo) {
  Editor ed;
  EXPECT_EQ(ed.icon(), Image32::Filled(kWhite));
  EXPECT_FALSE(ed.undoSnapshot().has_value());
  for (int y = 0; y < kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x) {
      const bool grid = x % 12 == 11 || y % 12 == 11;
      ASSERT_EQ(ed.canvas().at(x, y), grid ? kGridColour : kWhite) << x << "," << y;
    }
  EXPECT_FALSE(ed.pointerSeen());
  // The bands mark column 0 and row 0 until the pointer comes.
  EXPECT_EQ(ed.pointerCell(), (Cell{0, 0}));
  EXPECT_EQ(ColumnBandRect(ed.pointerCell().column), (CanvasRect{-1, -1, 13, 386}));
  EXPECT_EQ(RowBandRect(ed.pointerCell().row), (CanvasRect{-1, -1, 386, 13}));
}

TEST(Undo, OneLevelSnapshotTable) {
  Editor ed;
  // Empty: undo changes nothing.
  ed.Undo();
  EXPECT_EQ(ed.icon(), Image32::Filled(kWhite));

  // A pen stroke, then undo: back to before the stroke; a second undo does nothing.
  ed.PressOnCanvas(MouseButton::kLeft, 5, 5);
  ed.MoveOnCanvas(MouseButton::kLeft, 20, 5);
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  EXPECT_EQ(ed.icon().at(0, 0), kBlack);
  EXPECT_EQ(ed.icon().at(1, 0), kBlack);
  ed.Undo();
  EXPECT_EQ(ed.icon(), Image32::Filled(kWhite));
  EXPECT_FALSE(ed.undoSnapshot().has_value());
  EXPECT_EQ(ed.canvas().at(5, 5), kWhite);  // the canvas follows the image
  ed.Undo();
  EXPECT_EQ(ed.icon(), Image32::Filled(kWhite));
}

TEST(Undo, LineThenReplaceThenUndoRestoresBeforeTheLine) {
  Editor ed;
  ed.SelectTool(Tool::kLine);
  ed.PressOnCanvas(MouseButton::kLeft, 5, 5);
  ed.MoveOnCanvas(MouseButton::kLeft, 100, 5);
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  Image32 withLine = ed.icon();
  ed.ReplaceIcon(Image32::Filled(kRed));  // New or import: no snapshot
  EXPECT_EQ(ed.canvas().at(5, 5), kRed);
  ed.Undo();
  EXPECT_EQ(ed.icon(), Image32::Filled(kWhite));
  EXPECT_NE(ed.icon(), withLine);
}

TEST(Undo, UndoRightAfterReplaceWithoutSnapshotChangesNothing) {
  Editor ed;
  ed.ReplaceIcon(Image32::Filled(kRed));
  ed.Undo();
  EXPECT_EQ(ed.icon(), Image32::Filled(kRed));
}

struct ReadoutCase {
  double x, y;
  int col, row, bandLeft, bandTop;
};

TEST(Readout, PointerToCellAndBands) {
  const ReadoutCase cases[] = {
      {100, 200, 8, 16, 95, 191},   {383, 0, 31, 0, 371, -1}, {0, 0, 0, 0, -1, -1},
      {-11, -11, 0, 0, -1, -1},      // up to 11 pixels before the canvas still give cell 0
      {-12, 384, -1, 32, -13, 383},  // beyond the canvas: numbers go on
  };
  for (const auto& c : cases) {
    Editor ed;
    ed.MoveOnCanvas({}, c.x, c.y);
    EXPECT_TRUE(ed.pointerSeen());
    EXPECT_EQ(ed.pointerCell().column, c.col) << c.x;
    EXPECT_EQ(ed.pointerCell().row, c.row) << c.y;
    EXPECT_EQ(ColumnBandRect(ed.pointerCell().column).left, c.bandLeft);
    EXPECT_EQ(RowBandRect(ed.pointerCell().row).top, c.bandTop);
  }
}

TEST(Readout, PixelToCellRoundsHalfToEvenThenTruncates) {
  const struct {
    double v;
    int cell;
  } cases[] = {{0, 0},    {10.5, 0},   {11.4, 0},  {11.5, 1},   {12.5, 1},
               {23.5, 2}, {-0.5, 0},   {-11.4, 0}, {-11.5, -1}, {-12, -1},
               {383, 31}, {383.5, 32}, {384, 32},  {-23, -1},   {-24, -2}};
  for (const auto& c : cases) EXPECT_EQ(CellOfPixel(c.v), c.cell) << c.v;
}

}  // namespace
}  // namespace tesmo
