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

TEST(Canvas, EditorStartsWhiteWithGridAndNoUndo) {
  Editor ed;
  EXPECT_EQ(ed.picture(), Image32::Filled(kWhite));
  EXPECT_FALSE(ed.undoSnapshot().has_value());
  for (int y = 0; y < kCanvasSize; ++y)
    for (int x = 0; x < kCanvasSize; ++x) {
      const bool grid = x % 12 == 11 || y % 12 == 11;
      ASSERT_EQ(ed.canvas().at(x, y), grid ? kGridColour : kWhite) << x << "," << y;
    }
  EXPECT_FALSE(ed.readoutShown);
  EXPECT_EQ(ed.shapeX(), (CanvasRect{-1, -1, 13, 386}));
  EXPECT_EQ(ed.shapeY(), (CanvasRect{-1, -1, 386, 13}));
}

TEST(Undo, OneLevelSnapshotTable) {
  Editor ed;
  // Empty: undo changes nothing.
  ed.Undo();
  EXPECT_EQ(ed.picture(), Image32::Filled(kWhite));

  // A pen stroke, then undo: back to before the stroke; a second undo does nothing.
  ed.MouseDown(kButtonLeft, 0, 5, 5);
  ed.MouseMove(kButtonLeft, 0, 20, 5);
  ed.MouseUp(kButtonLeft, 0, 20, 5);
  EXPECT_EQ(ed.picture().at(0, 0), kBlack);
  EXPECT_EQ(ed.picture().at(1, 0), kBlack);
  ed.Undo();
  EXPECT_EQ(ed.picture(), Image32::Filled(kWhite));
  EXPECT_FALSE(ed.undoSnapshot().has_value());
  EXPECT_EQ(ed.canvas().at(5, 5), kWhite);  // the canvas follows the image
  ed.Undo();
  EXPECT_EQ(ed.picture(), Image32::Filled(kWhite));
}

TEST(Undo, LineThenReplaceThenUndoRestoresBeforeTheLine) {
  Editor ed;
  ed.ToolNo = kToolLine;
  ed.MouseDown(kButtonLeft, 0, 5, 5);
  ed.MouseMove(kButtonLeft, 0, 100, 5);
  ed.MouseUp(kButtonLeft, 0, 100, 5);
  Image32 withLine = ed.picture();
  ed.ReplacePicture(Image32::Filled(kRed));  // New or import: no snapshot
  EXPECT_EQ(ed.canvas().at(5, 5), kRed);
  ed.Undo();
  EXPECT_EQ(ed.picture(), Image32::Filled(kWhite));
  EXPECT_NE(ed.picture(), withLine);
}

TEST(Undo, UndoRightAfterReplaceWithoutSnapshotChangesNothing) {
  Editor ed;
  ed.ReplacePicture(Image32::Filled(kRed));
  ed.Undo();
  EXPECT_EQ(ed.picture(), Image32::Filled(kRed));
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
    ed.MouseMove(0, 0, c.x, c.y);
    EXPECT_TRUE(ed.readoutShown);
    EXPECT_EQ(ed.CurX, c.col) << c.x;
    EXPECT_EQ(ed.CurY, c.row) << c.y;
    EXPECT_EQ(ed.shapeX().left, c.bandLeft);
    EXPECT_EQ(ed.shapeY().top, c.bandTop);
  }
}

TEST(Readout, PixelToCellRoundsHalfToEvenThenTruncates) {
  const struct {
    double v;
    int cell;
  } cases[] = {{0, 0},    {10.5, 0},   {11.4, 0},  {11.5, 1},   {12.5, 1},
               {23.5, 2}, {-0.5, 0},   {-11.4, 0}, {-11.5, -1}, {-12, -1},
               {383, 31}, {383.5, 32}, {384, 32},  {-23, -1},   {-24, -2}};
  for (const auto& c : cases) EXPECT_EQ(Editor::PixelToCell(c.v), c.cell) << c.v;
}

}  // namespace
}  // namespace tesmo
