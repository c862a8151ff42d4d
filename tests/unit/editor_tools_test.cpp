// The eight drawing tools and the whole-image transforms.
#include <gtest/gtest.h>

#include <queue>
#include <set>
#include <utility>

#include "editor/editor.h"
#include "editor/raster.h"
#include "editor/transform.h"

namespace tesmo {
namespace {

constexpr Colour kRed = 0x000000FF;
constexpr Colour kBlue = 0x00FF0000;
constexpr Colour kGreen = 0x0000FF00;

// Canvas-pixel centre of a cell.
int At(int cell) {
  return cell * 12 + 5;
}

void Drag(Editor& ed, int button, int c0, int r0, int c1, int r1) {
  ed.MouseDown(button, 0, At(c0), At(r0));
  ed.MouseMove(button, 0, At(c1), At(r1));
  ed.MouseUp(button, 0, At(c1), At(r1));
}

int CountNot(const Image32& img, Colour c) {
  int n = 0;
  for (Colour p : img.px) n += p != c;
  return n;
}

TEST(Pen, ClickPaintsOneCellOnCanvasAndImageByButton) {
  const struct {
    int button;
    Colour expected;
  } cases[] = {{kButtonLeft, kRed}, {kButtonRight, kBlue}, {kButtonMiddle, kRed}};
  for (const auto& c : cases) {
    Editor ed;
    ed.primary = kRed;
    ed.secondary = kBlue;
    ed.TakeDamage();
    ed.MouseDown(c.button, 0, 53, 89);  // cell (4, 7)
    EXPECT_EQ(ed.TakeDamage(), (CanvasRect{48, 84, 11, 11})) << "only the one cell repaints";
    ed.MouseUp(c.button, 0, 53, 89);
    EXPECT_EQ(ed.picture().at(4, 7), c.expected);
    EXPECT_EQ(CountNot(ed.picture(), kWhite), 1);
    for (int y = 84; y <= 94; ++y)
      for (int x = 48; x <= 58; ++x) ASSERT_EQ(ed.canvas().at(x, y), c.expected);
    EXPECT_EQ(ed.canvas().at(59, 90), kGridColour);
    EXPECT_EQ(ed.canvas().at(50, 95), kGridColour);
    EXPECT_TRUE(ed.undoSnapshot().has_value());
  }
}

TEST(Pen, QuickDragPaintsOnlyReportedCellsAndStopsOutsideTheCanvas) {
  Editor ed;
  ed.MouseDown(kButtonLeft, 0, At(0), At(0));
  ed.MouseMove(kButtonLeft, 0, At(10), At(0));   // a jump: no line joins the cells
  ed.MouseMove(kButtonLeft, 0, 400, At(0));      // off the right edge: nothing
  ed.MouseMove(kButtonLeft, 0, -11, At(3));      // 11 pixels left still paints column 0
  ed.MouseMove(kButtonLeft, 0, At(31), At(31));  // back inside
  ed.MouseUp(kButtonLeft, 0, At(31), At(31));
  const std::set<std::pair<int, int>> expected = {{0, 0}, {10, 0}, {0, 3}, {31, 31}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(ed.picture().at(x, y) == kBlack, expected.count({x, y}) == 1) << x << "," << y;
}

TEST(Pen, PressOnStandingFrameTakesSnapshotAndOnlyEndsTheSelection) {
  Editor ed;
  ed.ToolNo = kToolSelect;
  Drag(ed, kButtonLeft, 2, 2, 4, 4);
  ASSERT_TRUE(ed.HasSelection());
  ed.ToolNo = kToolPen;
  ed.ReplacePicture(Image32::Filled(kRed));
  ed.MouseDown(kButtonLeft, 0, At(20), At(20));  // outside the frame
  ed.MouseUp(kButtonLeft, 0, At(20), At(20));
  EXPECT_FALSE(ed.Shape1.visible);
  EXPECT_EQ(ed.picture(), Image32::Filled(kRed)) << "drawing needs a second press";
  ASSERT_TRUE(ed.undoSnapshot().has_value());
  EXPECT_EQ(*ed.undoSnapshot(), Image32::Filled(kRed));
}

TEST(Line, ClickWithoutMovingSetsTheAnchorAndReplacesSnapshot) {
  Editor ed;
  ed.ToolNo = kToolLine;
  ed.primary = kRed;
  ed.MouseDown(kButtonLeft, 0, At(7), At(9));
  EXPECT_TRUE(ed.Line1.visible);
  ed.MouseUp(kButtonLeft, 0, At(7), At(9));
  EXPECT_FALSE(ed.Line1.visible);
  EXPECT_EQ(ed.picture().at(7, 9), kRed);
  EXPECT_EQ(CountNot(ed.picture(), kWhite), 1);
  EXPECT_EQ(ed.undoSnapshot(), Image32::Filled(kWhite));
}

TEST(Line, ReleasedFarOutsideEndsAtLastCellInside) {
  Editor ed2;
  ed2.ToolNo = kToolLine;
  ed2.secondary = kGreen;
  ed2.MouseDown(kButtonRight, 0, At(2), At(3));
  ed2.MouseMove(kButtonRight, 0, At(31), At(3));
  ed2.MouseMove(kButtonRight, 0, 2000, At(3));  // the preview keeps its last shape
  EXPECT_EQ(ed2.Line1.x2, 12 * 31 + 3);
  ed2.MouseUp(kButtonRight, 0, 2000, At(3));
  for (int x = 0; x < 32; ++x) EXPECT_EQ(ed2.picture().at(x, 3), x >= 2 ? kGreen : kWhite) << x;
}

TEST(Line, OnePixelPerStepAlongTheLongerAxisWithBothEnds) {
  for (int x1 = 0; x1 < 32; x1 += 5) {
    for (int y1 = 0; y1 < 32; y1 += 7) {
      Image32 img = Image32::Filled(kWhite);
      DrawLine(img, 3, 20, x1, y1, kBlack);
      const int steps = std::max(std::abs(x1 - 3), std::abs(y1 - 20)) + 1;
      EXPECT_EQ(CountNot(img, kWhite), steps) << x1 << "," << y1;
      EXPECT_EQ(img.at(3, 20), kBlack);
      EXPECT_EQ(img.at(x1, y1), kBlack);
    }
  }
}

TEST(RubberBand, GeometryOfTheFrame) {
  const struct {
    int sx, sy, cx, cy;
    ShapeOverlay shape1;
    int ciLeft, ciTop, ciW, ciH;
  } cases[] = {
      {2, 3, 5, 1, {21, 9, 53, 41, 0, 1, true}, 2, 1, 4, 3},
      {7, 7, 7, 7, {81, 81, 17, 17, 0, 1, true}, 7, 7, 1, 1},  // one cell: 17×17
      {0, 0, 31, 31, {-3, -3, 389, 389, 0, 1, true}, 0, 0, 32, 32},
  };
  for (const auto& c : cases) {
    Editor ed;
    ed.StartX = c.sx;
    ed.StartY = c.sy;
    ed.CurX = c.cx;
    ed.CurY = c.cy;
    ed.ShowRubberBand(0, 1);
    EXPECT_EQ(ed.Shape1, c.shape1);
    EXPECT_EQ(ed.ShapeCi.left, c.ciLeft);
    EXPECT_EQ(ed.ShapeCi.top, c.ciTop);
    EXPECT_EQ(ed.ShapeCi.width, c.ciW);
    EXPECT_EQ(ed.ShapeCi.height, c.ciH);
    EXPECT_FALSE(ed.ShapeCi.visible);
  }
}

TEST(Selection, DragLeavesTheFrameWithDrawingFalse) {
  Editor ed;
  ed.ToolNo = kToolSelect;
  Drag(ed, kButtonLeft, 2, 3, 5, 1);
  EXPECT_EQ(ed.Shape1, (ShapeOverlay{21, 9, 53, 41, 0, 1, true}));
  EXPECT_FALSE(ed.Drawing);
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.picture(), Image32::Filled(kWhite));
}

TEST(Rectangle, OutlineAndFilledByButton) {
  Editor ed;
  ed.ToolNo = kToolRect;
  ed.primary = kRed;
  Drag(ed, kButtonLeft, 5, 5, 2, 8);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inBox = x >= 2 && x <= 5 && y >= 5 && y <= 8;
      const bool edge = inBox && (x == 2 || x == 5 || y == 5 || y == 8);
      ASSERT_EQ(ed.picture().at(x, y), edge ? kRed : kWhite) << x << "," << y;
    }
  EXPECT_FALSE(ed.Shape1.visible);

  Editor f;
  f.ToolNo = kToolFilledRect;
  f.primary = kRed;
  f.secondary = kBlue;
  Drag(f, kButtonRight, 1, 1, 4, 3);
  EXPECT_EQ(f.picture().at(1, 1), kBlue);  // outline in the secondary colour
  EXPECT_EQ(f.picture().at(4, 3), kBlue);
  EXPECT_EQ(f.picture().at(2, 2), kRed);  // inside in the primary colour
  EXPECT_EQ(f.picture().at(3, 2), kRed);
  EXPECT_EQ(f.picture().at(5, 2), kWhite);
  EXPECT_EQ(f.canvas().at(At(2), At(2)), kRed);
}

// Properties every ellipse must have, for every box size.
TEST(Ellipse, EveryBoxFromOneToThirtyTwo) {
  for (int w = 1; w <= 32; ++w) {
    for (int h = 1; h <= 32; ++h) {
      Image32 outline = Image32::Filled(kWhite);
      DrawEllipse(outline, 0, 0, w - 1, h - 1, kBlack, false, kBlack);
      Image32 filled = Image32::Filled(kWhite);
      DrawEllipse(filled, 0, 0, w - 1, h - 1, kBlack, true, kRed);
      auto on = [&](int x, int y) { return Image32::Inside(x, y) && outline.at(x, y) == kBlack; };
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      bool top = false, bottom = false, left = false, right = false;
      int count = 0;
      std::pair<int, int> first{-1, -1};
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          if (!on(x, y)) continue;
          ASSERT_TRUE(x < w && y < h) << "outside the box";
          ASSERT_TRUE(on(w - 1 - x, y) && on(x, h - 1 - y)) << "asymmetric at " << x << "," << y;
          top |= y == 0;
          bottom |= y == h - 1;
          left |= x == 0;
          right |= x == w - 1;
          ++count;
          first = {x, y};
        }
      ASSERT_TRUE(top && bottom && left && right) << "does not touch all four sides";
      // One connected outline (8-connected, as a one-pixel curve is).
      std::set<std::pair<int, int>> seen{first};
      std::queue<std::pair<int, int>> q;
      q.push(first);
      while (!q.empty()) {
        auto [x, y] = q.front();
        q.pop();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (on(x + dx, y + dy) && seen.insert({x + dx, y + dy}).second)
              q.push({x + dx, y + dy});
      }
      ASSERT_EQ(static_cast<int>(seen.size()), count) << "gaps in the outline";
      // The filled ellipse is the same outline plus everything inside it:
      // every row is one solid run between the outline's ends.
      for (int y = 0; y < h; ++y) {
        int lo = 99, hi = -1;
        for (int x = 0; x < w; ++x)
          if (on(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
        for (int x = 0; x < 32; ++x) {
          const Colour expect = on(x, y) ? kBlack : (x > lo && x < hi ? kRed : kWhite);
          ASSERT_EQ(filled.at(x, y), expect) << x << "," << y;
        }
      }
    }
  }
}

TEST(Ellipse, SmallCirclesLookRound) {
  // A 3×3 circle is a ring of four, not a square; 5×5 has cut corners.
  Image32 img = Image32::Filled(kWhite);
  DrawEllipse(img, 0, 0, 2, 2, kBlack, false, kBlack);
  EXPECT_EQ(CountNot(img, kWhite), 4);
  EXPECT_EQ(img.at(0, 0), kWhite);
  EXPECT_EQ(img.at(1, 0), kBlack);
  Image32 five = Image32::Filled(kWhite);
  DrawEllipse(five, 10, 10, 14, 14, kBlack, false, kBlack);
  EXPECT_EQ(five.at(10, 10), kWhite);
  EXPECT_EQ(five.at(11, 10), kBlack);
  EXPECT_EQ(five.at(10, 11), kBlack);
  EXPECT_EQ(five.at(12, 12), kWhite);
}

TEST(Ellipse, ToolPaintsInsideTheDraggedBoxWithColoursByButton) {
  Editor ed;
  ed.ToolNo = kToolFilledEllipse;
  ed.primary = kRed;
  ed.secondary = kBlue;
  Drag(ed, kButtonLeft, 20, 4, 10, 12);
  Image32 expected = Image32::Filled(kWhite);
  DrawEllipse(expected, 10, 4, 20, 12, kRed, true, kBlue);
  EXPECT_EQ(ed.picture(), expected);
  EXPECT_FALSE(ed.Shape1.visible);
  EXPECT_EQ(ed.Shape1.shape, 2);
}

TEST(FloodFill, DoesNotLeakThroughDiagonalSteps) {
  Image32 img = Image32::Filled(kWhite);
  for (int i = 0; i < 32; ++i) img.set(i, 31 - i, kBlack);  // anti-diagonal staircase
  FloodFill(img, 0, 0, kRed);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Colour expect = x + y < 31 ? kRed : (x + y == 31 ? kBlack : kWhite);
      ASSERT_EQ(img.at(x, y), expect) << x << "," << y;
    }
}

TEST(FloodFill, ToolFillsOnceAtPressAndSeedColourStillTakesSnapshot) {
  Editor ed;
  ed.ToolNo = kToolFill;
  ed.primary = kRed;
  ed.ReplacePicture(Image32::Filled(kGreen));
  ed.MouseDown(kButtonLeft, 0, At(3), At(3));
  EXPECT_EQ(ed.picture(), Image32::Filled(kRed));
  EXPECT_EQ(ed.undoSnapshot(), Image32::Filled(kGreen));
  ed.primary = kBlue;
  ed.MouseMove(kButtonLeft, 0, At(4), At(4));  // moving fills nothing more
  ed.MouseUp(kButtonLeft, 0, At(4), At(4));
  EXPECT_EQ(ed.picture(), Image32::Filled(kRed));

  Editor same;
  same.ToolNo = kToolFill;
  same.primary = kRed;
  same.ReplacePicture(Image32::Filled(kRed));
  same.SaveUndo();
  same.ReplacePicture(Image32::Filled(kRed));
  Image32 before = same.picture();
  same.MouseDown(kButtonLeft, 0, At(0), At(0));
  EXPECT_EQ(same.picture(), before);
  EXPECT_EQ(same.undoSnapshot(), before);
}

TEST(Gesture, SecondButtonReanchorsAndEitherReleaseEnds) {
  Editor ed;
  ed.ToolNo = kToolRect;
  ed.MouseDown(kButtonLeft, 0, At(1), At(1));
  ed.MouseMove(kButtonLeft, 0, At(5), At(5));
  ed.MouseDown(kButtonRight, 0, At(10), At(10));  // second button during the gesture
  EXPECT_EQ(ed.StartX, 10);
  ed.MouseMove(kButtonLeft | kButtonRight, 0, At(12), At(12));
  ed.MouseUp(kButtonLeft, 0, At(12), At(12));
  EXPECT_FALSE(ed.Drawing);
  EXPECT_EQ(ed.picture().at(10, 10), kBlack);
  EXPECT_EQ(ed.picture().at(1, 1), kWhite);
  ed.MouseUp(kButtonRight, 0, At(12), At(12));  // the second release does nothing
}

TEST(Gesture, CancelDuringGestureWritesNothing) {
  for (int tool : {kToolLine, kToolRect, kToolEllipse, kToolSelect}) {
    Editor ed;
    ed.ToolNo = tool;
    ed.MouseDown(kButtonLeft, 0, At(1), At(1));
    ed.MouseMove(kButtonLeft, 0, At(6), At(6));
    ed.KeyDown(kKeyEsc, 0);
    EXPECT_FALSE(ed.Shape1.visible);
    EXPECT_FALSE(ed.Line1.visible);
    ed.MouseUp(kButtonLeft, 0, At(6), At(6));
    EXPECT_EQ(ed.picture(), Image32::Filled(kWhite)) << tool;
    EXPECT_FALSE(ed.HasSelection());
  }
}

TEST(Transforms, PixelMovesAsTheTablesSay) {
  Image32 img = Image32::Filled(kWhite);
  img.set(0, 0, kBlack);
  EXPECT_EQ(Rotated(img).at(31, 0), kBlack);
  EXPECT_EQ(Flipped(img, 0).at(31, 0), kBlack);
  EXPECT_EQ(Flipped(img, 1).at(0, 31), kBlack);
  Image32 corner = Image32::Filled(kWhite);
  corner.set(31, 0, kBlack);
  EXPECT_EQ(Rotated(corner).at(31, 31), kBlack);
}

TEST(Transforms, Laws) {
  Image32 img;
  for (int i = 0; i < 1024; ++i)
    img.px[static_cast<std::size_t>(i)] = static_cast<Colour>(i * 2654435761u) & 0xFFFFFF;
  EXPECT_EQ(Rotated(Rotated(Rotated(Rotated(img)))), img);
  EXPECT_NE(Rotated(img), img);
  EXPECT_EQ(Flipped(Flipped(img, 0), 0), img);
  EXPECT_EQ(Flipped(Flipped(img, 1), 1), img);
  EXPECT_EQ(Flipped(Flipped(img, 0), 1), Rotated(Rotated(img)));
}

TEST(Transforms, EditorTakesSnapshotHidesFrameAndUndoes) {
  Editor ed;
  ed.MouseDown(kButtonLeft, 0, At(0), At(0));
  ed.MouseUp(kButtonLeft, 0, At(0), At(0));
  Image32 one = ed.picture();
  ed.ToolbarCommand(12);
  EXPECT_EQ(ed.picture().at(31, 0), kBlack);
  ed.ToolbarCommand(14);
  EXPECT_EQ(ed.picture().at(31, 31), kBlack);
  ed.ToolbarCommand(3);  // undo gives back only the state between the two
  EXPECT_EQ(ed.picture(), Rotated(one));
  EXPECT_EQ(ed.canvas().at(At(31), At(0)), kBlack);

  Editor white;
  white.ToolNo = kToolSelect;
  Drag(white, kButtonLeft, 1, 1, 2, 2);
  white.ToolbarCommand(13);
  EXPECT_FALSE(white.Shape1.visible);
  EXPECT_EQ(white.picture(), Image32::Filled(kWhite));
  EXPECT_TRUE(white.undoSnapshot().has_value());
}

TEST(ToolButton, ChangesToolAndEndsSelection) {
  Editor ed;
  ed.ToolNo = kToolSelect;
  Drag(ed, kButtonLeft, 1, 1, 2, 2);
  ed.SelectTool(kToolEllipse);
  EXPECT_EQ(ed.ToolNo, kToolEllipse);
  EXPECT_FALSE(ed.Shape1.visible);
}

}  // namespace
}  // namespace tesmo
