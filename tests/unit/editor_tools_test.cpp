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
  // Each cell takes 12 canvas pixels: 11 for the cell and 1 for the grid line after it. Adding 5
  // lands in the middle of the 11, so cell 4 maps to pixel 53.
  return cell * 12 + 5;
}

// Makes exactly one move between press and release. The pen therefore paints only the start and
// end cells, and the shape tools see a single drag to the end cell.
void Drag(Editor& ed, MouseButton button, int c0, int r0, int c1, int r1) {
  ed.PressOnCanvas(button, At(c0), At(r0));
  ed.MoveOnCanvas(button, At(c1), At(r1));
  ed.ReleaseOnCanvas(button);
}

// Counts the pixels that differ from `c`. Against white this is the number of pixels a tool has
// painted.
int CountNot(const Image32& img, Colour c) {
  int n = 0;
  for (Colour p : img.px) n += p != c;
  return n;
}

// The middle button paints with the primary colour, as the left button does. Only the right button
// picks the secondary colour.
TEST(Pen, ClickPaintsOneCellOnCanvasAndImageByButton) {
  const struct {
    MouseButton button;
    Colour expected;
  } cases[] = {
      {MouseButton::kLeft, kRed}, {MouseButton::kRight, kBlue}, {MouseButton::kMiddle, kRed}};
  for (const auto& c : cases) {
    Editor ed;
    ed.SetPrimary(kRed);
    ed.SetSecondary(kBlue);
    // Empties the damage left over from construction, so the next call reports only what the press
    // repainted.
    ed.TakeDamage();
    ed.PressOnCanvas(c.button, 53, 89);  // cell (4, 7)
    // Cell (4, 7) starts at pixel (48, 84) and is 11 pixels square, so column 59 and row 95 belong
    // to the grid.
    EXPECT_EQ(ed.TakeDamage(), (CanvasRect{48, 84, 11, 11})) << "only the one cell repaints";
    ed.ReleaseOnCanvas(c.button);
    EXPECT_EQ(ed.icon().at(4, 7), c.expected);
    EXPECT_EQ(CountNot(ed.icon(), kWhite), 1);
    // Every pixel of the 11×11 block must carry the painted colour, not just its centre.
    for (int y = 84; y <= 94; ++y)
      for (int x = 48; x <= 58; ++x) ASSERT_EQ(ed.canvas().at(x, y), c.expected);
    EXPECT_EQ(ed.canvas().at(59, 90), kGridColour);
    EXPECT_EQ(ed.canvas().at(50, 95), kGridColour);
    // The press itself records an undo snapshot before painting.
    EXPECT_TRUE(ed.undoSnapshot().has_value());
  }
}

// A move reports every button held; the secondary colour needs the right
// button and no other.
TEST(Pen, MovePaintsTheSecondaryColourOnlyWithTheRightButtonAlone) {
  // `held` is the whole set of buttons a move reports. The expected colour is secondary only when
  // that set is exactly the right button.
  const struct {
    MouseButtons held;
    Colour expected;
  } cases[] = {
      {MouseButton::kRight, kBlue},
      {MouseButtons{MouseButton::kLeft, MouseButton::kRight}, kRed},
      {MouseButtons{MouseButton::kRight, MouseButton::kMiddle}, kRed},
      {MouseButton::kMiddle, kRed},
      {MouseButton::kLeft, kRed},
  };
  for (const auto& c : cases) {
    Editor ed;
    ed.SetPrimary(kRed);
    ed.SetSecondary(kBlue);
    // A left press paints cell (0, 0) in red, whatever the later move does.
    ed.PressOnCanvas(MouseButton::kLeft, At(0), At(0));
    ed.MoveOnCanvas(c.held, At(5), At(5));
    EXPECT_EQ(ed.icon().at(5, 5), c.expected);
    EXPECT_EQ(ed.icon().at(0, 0), kRed);
  }
}

TEST(Pen, QuickDragPaintsOnlyReportedCellsAndStopsOutsideTheCanvas) {
  Editor ed;
  ed.PressOnCanvas(MouseButton::kLeft, At(0), At(0));
  ed.MoveOnCanvas(MouseButton::kLeft, At(10), At(0));   // a jump: no line joins the cells
  ed.MoveOnCanvas(MouseButton::kLeft, 400, At(0));      // off the right edge: nothing
  ed.MoveOnCanvas(MouseButton::kLeft, -11, At(3));      // 11 pixels left still paints column 0
  ed.MoveOnCanvas(MouseButton::kLeft, At(31), At(31));  // back inside
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  // Pixel 400 lies past the canvas's 32 × 12 = 384 pixels, so that move paints nothing. The cells
  // between reported points stay white.
  const std::set<std::pair<int, int>> expected = {{0, 0}, {10, 0}, {0, 3}, {31, 31}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(ed.icon().at(x, y) == kBlack, expected.count({x, y}) == 1) << x << "," << y;
}

// A clipboard that always offers the same picture.
class OnePictureClipboard : public EditorHost {
 public:
  // Takes the picture by value and hands out a copy on every request.
  explicit OnePictureClipboard(Bitmap picture) : picture_(std::move(picture)) {}
  void EditorChanged(const EditorChanges&) override {}
  void PutClipboard(const Bitmap&) override {}
  // Always reports a picture, so any paste in the test succeeds.
  ClipboardPicture TakeClipboard() override {
    return {ClipboardPicture::Status::kPicture, picture_};
  }
  void ShowPasteError() override {}

 private:
  Bitmap picture_;
};

// Pressing outside a standing frame only removes the frame. The icon is untouched, but an undo
// snapshot of the current icon is still taken.
TEST(Pen, PressOnStandingFrameTakesSnapshotAndOnlyEndsTheSelection) {
  // With the pen chosen, a pasted block written and framed by Ctrl+C leaves
  // a selection of cells (1..3, 1..3) standing.
  OnePictureClipboard clipboard(Bitmap(3, 3, kBlue));
  Editor ed(&clipboard);
  ASSERT_EQ(ed.tool(), Tool::kPen);
  ed.PressKey(Key::kV, {});
  ed.PressKey(Key::kC, Modifiers{.ctrl = true});
  ASSERT_EQ(ed.selection(), (CellRect{1, 1, 3, 3}));
  // Replacing the icon with solid red after the frame is set lets the later checks tell any
  // drawing apart from the pasted blue block.
  ed.ReplaceIcon(Image32::Filled(kRed));
  ed.PressOnCanvas(MouseButton::kLeft, At(20), At(20));  // outside the frame
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  EXPECT_FALSE(ed.rubberBand().has_value());
  EXPECT_EQ(ed.icon(), Image32::Filled(kRed)) << "drawing needs a second press";
  ASSERT_TRUE(ed.undoSnapshot().has_value());
  // The snapshot holds the red icon as it stood at the press, not the earlier white or pasted
  // state.
  EXPECT_EQ(*ed.undoSnapshot(), Image32::Filled(kRed));
}

// A press and release in one cell draw a one-cell line. The snapshot is the all-white icon from
// before the press.
TEST(Line, ClickWithoutMovingSetsTheAnchorAndReplacesSnapshot) {
  Editor ed;
  ed.SelectTool(Tool::kLine);
  ed.SetPrimary(kRed);
  ed.PressOnCanvas(MouseButton::kLeft, At(7), At(9));
  EXPECT_TRUE(ed.linePreview().has_value());
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  EXPECT_FALSE(ed.linePreview().has_value());
  EXPECT_EQ(ed.icon().at(7, 9), kRed);
  EXPECT_EQ(CountNot(ed.icon(), kWhite), 1);
  EXPECT_EQ(ed.undoSnapshot(), Image32::Filled(kWhite));
}

// Moves that land far outside the canvas do not change the preview. The release draws the last
// preview, here columns 2..31 of row 3, in the secondary colour because the right button was used.
TEST(Line, ReleasedFarOutsideEndsAtLastCellInside) {
  Editor ed2;
  ed2.SelectTool(Tool::kLine);
  ed2.SetSecondary(kGreen);
  ed2.PressOnCanvas(MouseButton::kRight, At(2), At(3));
  ed2.MoveOnCanvas(MouseButton::kRight, At(31), At(3));
  ed2.MoveOnCanvas(MouseButton::kRight, 2000, At(3));  // the preview keeps its last shape
  EXPECT_EQ(ed2.linePreview(), (LinePreview{{2, 3}, {31, 3}}));
  // A line's canvas point sits 3 pixels into the cell on each axis, unlike the rubber band frame,
  // which starts 3 pixels before the cell.
  EXPECT_EQ(LinePointOfCell({31, 3}), (CanvasPoint{12 * 31 + 3, 12 * 3 + 3}));
  ed2.ReleaseOnCanvas(MouseButton::kRight);
  for (int x = 0; x < 32; ++x) EXPECT_EQ(ed2.icon().at(x, 3), x >= 2 ? kGreen : kWhite) << x;
}

// Endpoints run over x1 in 0, 5, …, 30 and y1 in 0, 7, …, 28. From (3, 20) to (0, 0), for
// instance, the count is max(3, 20) + 1 = 21 pixels.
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

// The frame rectangle is {12·x − 3, 12·y − 3, 12·w + 5, 12·h + 5}. Cells {2, 1, 4, 3} give {21, 9,
// 53, 41}. The whole icon gives {−3, −3, 389, 389}, reaching past the canvas on every side.
TEST(RubberBand, CellsSpannedByTheGestureAndTheirFrame) {
  const struct {
    int sx, sy, cx, cy;
    CellRect cells;
    CanvasRect frame;
  } cases[] = {
      {2, 3, 5, 1, {2, 1, 4, 3}, {21, 9, 53, 41}},
      {7, 7, 7, 7, {7, 7, 1, 1}, {81, 81, 17, 17}},  // one cell: 17×17
      {0, 0, 31, 31, {0, 0, 32, 32}, {-3, -3, 389, 389}},
  };
  // Selection and rectangle tools share the same band: a rectangular shape, unfilled, spanning the
  // normalised cells of press and current point.
  for (Tool tool : {Tool::kSelection, Tool::kRectangle}) {
    for (const auto& c : cases) {
      Editor ed;
      ed.SelectTool(tool);
      ed.PressOnCanvas(MouseButton::kLeft, At(c.sx), At(c.sy));
      ed.MoveOnCanvas(MouseButton::kLeft, At(c.cx), At(c.cy));
      ASSERT_TRUE(ed.gestureActive());
      EXPECT_EQ(ed.rubberBand(), (RubberBand{c.cells, ShapeKind::kRectangle, false}));
      EXPECT_EQ(RubberBandRect(c.cells), c.frame);
      EXPECT_EQ(ed.icon(), Image32::Filled(kWhite)) << "nothing written before the release";
    }
  }
}

// After the release, a selection keeps its frame as a rubber band, but the gesture is over and
// nothing is written.
TEST(Selection, DragLeavesTheFrameWithDrawingFalse) {
  Editor ed;
  ed.SelectTool(Tool::kSelection);
  Drag(ed, MouseButton::kLeft, 2, 3, 5, 1);
  EXPECT_EQ(ed.selection(), (CellRect{2, 1, 4, 3}));
  EXPECT_EQ(RubberBandRect(*ed.selection()), (CanvasRect{21, 9, 53, 41}));
  EXPECT_EQ(ed.rubberBand()->shape, ShapeKind::kRectangle);
  EXPECT_FALSE(ed.gestureActive());
  EXPECT_TRUE(ed.HasSelection());
  EXPECT_EQ(ed.icon(), Image32::Filled(kWhite));
}

// Dragging from (5, 5) to (2, 8) is normalised to columns 2..5 and rows 5..8. Only the border of
// that box is painted.
TEST(Rectangle, OutlineAndFilledByButton) {
  Editor ed;
  ed.SelectTool(Tool::kRectangle);
  ed.SetPrimary(kRed);
  Drag(ed, MouseButton::kLeft, 5, 5, 2, 8);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool inBox = x >= 2 && x <= 5 && y >= 5 && y <= 8;
      const bool edge = inBox && (x == 2 || x == 5 || y == 5 || y == 8);
      ASSERT_EQ(ed.icon().at(x, y), edge ? kRed : kWhite) << x << "," << y;
    }
  EXPECT_FALSE(ed.rubberBand().has_value());

  // The outline takes the colour of the button used, and the inside takes the other colour. With
  // the right button that means a blue outline and a red inside.
  Editor f;
  f.SelectTool(Tool::kFilledRectangle);
  f.SetPrimary(kRed);
  f.SetSecondary(kBlue);
  Drag(f, MouseButton::kRight, 1, 1, 4, 3);
  EXPECT_EQ(f.icon().at(1, 1), kBlue);  // outline in the secondary colour
  EXPECT_EQ(f.icon().at(4, 3), kBlue);
  EXPECT_EQ(f.icon().at(2, 2), kRed);  // inside in the primary colour
  EXPECT_EQ(f.icon().at(3, 2), kRed);
  EXPECT_EQ(f.icon().at(5, 2), kWhite);
  // The canvas shows the interior colour as well, so drawing repaints the canvas along with the
  // icon.
  EXPECT_EQ(f.canvas().at(At(2), At(2)), kRed);
}

// Properties every ellipse must have, for every box size.
TEST(Ellipse, EveryBoxFromOneToThirtyTwo) {
  // The arguments are the box corners, the outline colour, whether to fill, and the fill colour.
  // All 1024 box sizes are tried with the box at the origin.
  for (int w = 1; w <= 32; ++w) {
    for (int h = 1; h <= 32; ++h) {
      Image32 outline = Image32::Filled(kWhite);
      DrawEllipse(outline, 0, 0, w - 1, h - 1, kBlack, false, kBlack);
      Image32 filled = Image32::Filled(kWhite);
      DrawEllipse(filled, 0, 0, w - 1, h - 1, kBlack, true, kRed);
      // Bounds-checked, because the neighbour search below also probes pixels outside the image.
      auto on = [&](int x, int y) { return Image32::Inside(x, y) && outline.at(x, y) == kBlack; };
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      bool top = false, bottom = false, left = false, right = false;
      int count = 0;
      std::pair<int, int> first{-1, -1};
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          if (!on(x, y)) continue;
          ASSERT_TRUE(x < w && y < h) << "outside the box";
          // Each outline pixel must have its mirror images on the other side of both the box's
          // vertical and horizontal centre lines.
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
        // Sentinels. A row with no outline pixel keeps lo = 99 and hi = −1, so no x lies between
        // them and the row must stay white.
        int lo = 99, hi = -1;
        for (int x = 0; x < w; ++x)
          if (on(x, y)) lo = std::min(lo, x), hi = std::max(hi, x);
        for (int x = 0; x < 32; ++x) {
          // Strict bounds: only pixels strictly between the row's leftmost and rightmost outline
          // pixels take the fill colour.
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
  // A 3×3 box gives exactly the four edge midpoints. Its corner (0, 0) stays white.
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
  ed.SelectTool(Tool::kFilledEllipse);
  ed.SetPrimary(kRed);
  ed.SetSecondary(kBlue);
  ed.PressOnCanvas(MouseButton::kLeft, At(20), At(4));
  // Dragging from (20, 4) to (10, 12) covers 20 − 10 + 1 = 11 columns and 12 − 4 + 1 = 9 rows,
  // starting at (10, 4).
  ed.MoveOnCanvas(MouseButton::kLeft, At(10), At(12));
  // While dragged: an oval over cells (10..20, 4..12), to be filled.
  EXPECT_EQ(ed.rubberBand(), (RubberBand{{10, 4, 11, 9}, ShapeKind::kEllipse, true}));
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  Image32 expected = Image32::Filled(kWhite);
  // With the left button the outline is the primary colour and the fill the secondary, matching
  // the filled rectangle rule.
  DrawEllipse(expected, 10, 4, 20, 12, kRed, true, kBlue);
  EXPECT_EQ(ed.icon(), expected);
  EXPECT_FALSE(ed.rubberBand().has_value());
}

TEST(FloodFill, DoesNotLeakThroughDiagonalSteps) {
  Image32 img = Image32::Filled(kWhite);
  // Black pixels where x + y = 31 touch only at corners. The fill must not pass between them, so
  // it may step only to the four side neighbours.
  for (int i = 0; i < 32; ++i) img.set(i, 31 - i, kBlack);  // anti-diagonal staircase
  FloodFill(img, 0, 0, kRed);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const Colour expect = x + y < 31 ? kRed : (x + y == 31 ? kBlack : kWhite);
      ASSERT_EQ(img.at(x, y), expect) << x << "," << y;
    }
}

// The fill runs once, at the press. Changing the primary colour afterwards and moving do not fill
// again.
TEST(FloodFill, ToolFillsOnceAtPressAndSeedColourStillTakesSnapshot) {
  Editor ed;
  ed.SelectTool(Tool::kFloodFill);
  ed.SetPrimary(kRed);
  ed.ReplaceIcon(Image32::Filled(kGreen));
  ed.PressOnCanvas(MouseButton::kLeft, At(3), At(3));
  EXPECT_EQ(ed.icon(), Image32::Filled(kRed));
  EXPECT_EQ(ed.undoSnapshot(), Image32::Filled(kGreen));
  ed.SetPrimary(kBlue);
  ed.MoveOnCanvas(MouseButton::kLeft, At(4), At(4));  // moving fills nothing more
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  EXPECT_EQ(ed.icon(), Image32::Filled(kRed));

  Editor same;
  same.SelectTool(Tool::kFloodFill);
  same.SetPrimary(kRed);
  same.ReplaceIcon(Image32::Filled(kRed));
  // A snapshot equal to the icon is set first, so the check below shows that a fill whose seed
  // already has the fill colour leaves both icon and snapshot as they were.
  same.TakeUndoSnapshot();
  same.ReplaceIcon(Image32::Filled(kRed));
  Image32 before = same.icon();
  same.PressOnCanvas(MouseButton::kLeft, At(0), At(0));
  EXPECT_EQ(same.icon(), before);
  EXPECT_EQ(same.undoSnapshot(), before);
}

// A second button pressed mid-gesture moves the anchor to its cell. The first release then draws
// from (10, 10) to (12, 12) and ends the gesture, so cell (1, 1) stays white.
TEST(Gesture, SecondButtonReanchorsAndEitherReleaseEnds) {
  Editor ed;
  ed.SelectTool(Tool::kRectangle);
  ed.PressOnCanvas(MouseButton::kLeft, At(1), At(1));
  ed.MoveOnCanvas(MouseButton::kLeft, At(5), At(5));
  ed.PressOnCanvas(MouseButton::kRight, At(10), At(10));  // second button during the gesture
  EXPECT_EQ(ed.anchorCell(), (Cell{10, 10}));
  ed.MoveOnCanvas(MouseButtons{MouseButton::kLeft, MouseButton::kRight}, At(12), At(12));
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  EXPECT_FALSE(ed.gestureActive());
  EXPECT_EQ(ed.icon().at(10, 10), kBlack);
  EXPECT_EQ(ed.icon().at(1, 1), kWhite);
  ed.ReleaseOnCanvas(MouseButton::kRight);  // the second release does nothing
}

TEST(Gesture, CancelDuringGestureWritesNothing) {
  // For each tool, Escape clears both band and preview, and the release that follows writes
  // nothing and leaves no selection.
  for (Tool tool : {Tool::kLine, Tool::kRectangle, Tool::kEllipse, Tool::kSelection}) {
    Editor ed;
    ed.SelectTool(tool);
    ed.PressOnCanvas(MouseButton::kLeft, At(1), At(1));
    ed.MoveOnCanvas(MouseButton::kLeft, At(6), At(6));
    ed.PressKey(Key::kEscape, {});
    EXPECT_FALSE(ed.rubberBand().has_value());
    EXPECT_FALSE(ed.linePreview().has_value());
    ed.ReleaseOnCanvas(MouseButton::kLeft);
    EXPECT_EQ(ed.icon(), Image32::Filled(kWhite)) << static_cast<int>(tool);
    EXPECT_FALSE(ed.HasSelection());
  }
}

// Rotation clockwise carries the top-left corner to the top-right, and the top-right to the
// bottom-right.
TEST(Transforms, PixelMovesAsTheTablesSay) {
  Image32 img = Image32::Filled(kWhite);
  img.set(0, 0, kBlack);
  EXPECT_EQ(RotatedClockwise(img).at(31, 0), kBlack);
  EXPECT_EQ(MirroredLeftRight(img).at(31, 0), kBlack);
  EXPECT_EQ(MirroredTopBottom(img).at(0, 31), kBlack);
  Image32 corner = Image32::Filled(kWhite);
  corner.set(31, 0, kBlack);
  EXPECT_EQ(RotatedClockwise(corner).at(31, 31), kBlack);
}

TEST(Transforms, Laws) {
  Image32 img;
  for (int i = 0; i < 1024; ++i)
    img.px[static_cast<std::size_t>(i)] = static_cast<Colour>(i * 2654435761u) & 0xFFFFFF;
  EXPECT_EQ(RotatedClockwise(RotatedClockwise(RotatedClockwise(RotatedClockwise(img)))), img);
  EXPECT_NE(RotatedClockwise(img), img);
  EXPECT_EQ(MirroredLeftRight(MirroredLeftRight(img)), img);
  EXPECT_EQ(MirroredTopBottom(MirroredTopBottom(img)), img);
  // Mirroring on both axes is the same as turning by half a turn.
  EXPECT_EQ(MirroredTopBottom(MirroredLeftRight(img)), RotatedClockwise(RotatedClockwise(img)));
}

TEST(Transforms, EditorTakesSnapshotHidesFrameAndUndoes) {
  Editor ed;
  ed.PressOnCanvas(MouseButton::kLeft, At(0), At(0));
  ed.ReleaseOnCanvas(MouseButton::kLeft);
  Image32 one = ed.icon();
  // Starting from the black cell at (0, 0): rotating moves it to (31, 0), and the top-bottom
  // mirror then moves it to (31, 31).
  ed.RunCommand(Command::kRotate);
  EXPECT_EQ(ed.icon().at(31, 0), kBlack);
  ed.RunCommand(Command::kMirrorTopBottom);
  EXPECT_EQ(ed.icon().at(31, 31), kBlack);
  // Only one level of undo exists, so undoing returns to the rotated state, not to the original.
  ed.RunCommand(Command::kUndo);  // undo gives back only the state between the two
  EXPECT_EQ(ed.icon(), RotatedClockwise(one));
  EXPECT_EQ(ed.canvas().at(At(31), At(0)), kBlack);

  // A transform of a blank icon changes nothing visible, yet it still drops the selection frame
  // and takes a snapshot.
  Editor white;
  white.SelectTool(Tool::kSelection);
  Drag(white, MouseButton::kLeft, 1, 1, 2, 2);
  white.RunCommand(Command::kMirrorLeftRight);
  EXPECT_FALSE(white.rubberBand().has_value());
  EXPECT_EQ(white.icon(), Image32::Filled(kWhite));
  EXPECT_TRUE(white.undoSnapshot().has_value());
}

// Choosing another tool removes a standing selection frame.
TEST(ToolButton, ChangesToolAndEndsSelection) {
  Editor ed;
  ed.SelectTool(Tool::kSelection);
  Drag(ed, MouseButton::kLeft, 1, 1, 2, 2);
  ed.SelectTool(Tool::kEllipse);
  EXPECT_EQ(ed.tool(), Tool::kEllipse);
  EXPECT_FALSE(ed.rubberBand().has_value());
}

}  // namespace
}  // namespace tesmo
