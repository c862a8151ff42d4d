// The fitting of a picture's centred square into 32×32.
#include "files/import_fit.h"

#include <gtest/gtest.h>

namespace tesmo {
namespace {

TEST(ImportFit, CropValues) {
  struct Case {
    int w, h;
    int side;
    double x0;
    int x0Halftone;
    int y0;
  };
  const Case cases[] = {
      {100, 50, 50, 25.0, 25, 0}, {50, 101, 50, 0.0, 0, 26},  {50, 103, 50, 0.0, 0, 26},
      {101, 50, 50, 25.5, 26, 0}, {103, 50, 50, 26.5, 26, 0}, {64, 64, 64, 0.0, 0, 0},
      {50, 105, 50, 0.0, 0, 28},  {1, 1, 1, 0.0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Crop crop = CropFor(c.w, c.h);
    EXPECT_EQ(crop.side, c.side);
    EXPECT_EQ(crop.x0(), c.x0);
    EXPECT_EQ(crop.x0Rounded(), c.x0Halftone);
    EXPECT_EQ(crop.y0, c.y0);
  }
}

TEST(ImportFit, PlainPicksThePixelUnderEachCellCentre) {
  // Centre of cell i: origin + (i + ½)·S/32, floored; an exact edge takes the pixel after it.
  EXPECT_EQ(PlainSourceIndex(32, 0, 0), 0);
  EXPECT_EQ(PlainSourceIndex(32, 0, 31), 31);
  EXPECT_EQ(PlainSourceIndex(64, 0, 0), 1);     // centre 1.0: on the edge, pixel 1
  EXPECT_EQ(PlainSourceIndex(64, 0, 31), 63);   // centre 63.0
  EXPECT_EQ(PlainSourceIndex(50, 50, 0), 25);   // 25 + 0.78
  EXPECT_EQ(PlainSourceIndex(50, 51, 0), 26);   // 25.5 + 0.78 = 26.28
  EXPECT_EQ(PlainSourceIndex(50, 51, 31), 74);  // 25.5 + 49.22 = 74.72
  EXPECT_EQ(PlainSourceIndex(4, 0, 7), 0);      // enlarging: 8 cells per pixel
  EXPECT_EQ(PlainSourceIndex(4, 0, 8), 1);
}

// Each pixel holds its own coordinates: red = x, green = y.
Bitmap Coordinates(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.set(x, y, MakeColour(x, y, 0));
  return b;
}

TEST(ImportFit, PlainStretchingShowsWhichPixelsItTakes) {
  struct Case {
    int w, h;
  };
  for (Case c : {Case{101, 50}, Case{50, 103}, Case{200, 200}, Case{40, 33}, Case{7, 9}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Image32 out = FitPicture(Coordinates(c.w, c.h), false);
    Crop crop = CropFor(c.w, c.h);
    for (int i = 0; i < kIconSize; ++i) {
      // Independently: the centre of cell i, in doubles.
      double cx = crop.x0() + (i + 0.5) * crop.side / 32.0;
      double cy = crop.y0 + (i + 0.5) * crop.side / 32.0;
      EXPECT_EQ(RedOf(out.at(i, 0)), static_cast<int>(cx)) << "column " << i;
      EXPECT_EQ(GreenOf(out.at(0, i)), static_cast<int>(cy)) << "row " << i;
    }
  }
  // 101 × 50: x0 = 25.5 exactly, so cell 0 takes column 26 (not 25).
  EXPECT_EQ(RedOf(FitPicture(Coordinates(101, 50), false).at(0, 0)), 26);
}

TEST(ImportFit, HalftoneTurnsAFineCheckerboardGrey) {
  Bitmap board(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) board.set(x, y, (x + y) % 2 ? kWhite : kBlack);
  Image32 out = FitPicture(board, true);
  EXPECT_EQ(out, Image32::Filled(MakeColour(128, 128, 128)));  // 127.5 rounds up
  // Plain stretching of the same board keeps one colour per pixel: not grey.
  Image32 plain = FitPicture(board, false);
  EXPECT_TRUE(plain.at(0, 0) == kWhite || plain.at(0, 0) == kBlack);
}

TEST(ImportFit, HalftoneWeighsFractionsOfPixels) {
  // 48 wide: each icon pixel covers 1.5 source pixels. Columns alternate 0 and 96 red.
  Bitmap b(48, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) b.set(x, y, MakeColour(x % 2 ? 96 : 0, 0, 0));
  Image32 out = FitPicture(b, true);
  // Cell 0 covers column 0 (weight 1) and half of column 1: (0 + 0.5·96) / 1.5 = 32.
  EXPECT_EQ(RedOf(out.at(0, 5)), 32);
  // Cell 1 covers half of column 1 and all of column 2: (0.5·96 + 0) / 1.5 = 32.
  EXPECT_EQ(RedOf(out.at(1, 5)), 32);
  // Uniform pictures stay exactly uniform at any size.
  for (int side : {33, 47, 1000, 31, 5}) {
    Bitmap u(side, side + 3, MakeColour(10, 200, 77));
    EXPECT_EQ(FitPicture(u, true), Image32::Filled(MakeColour(10, 200, 77))) << side;
  }
}

TEST(ImportFit, SmallerThanTheIconIsEnlarged) {
  Bitmap b = Coordinates(4, 6);  // S = 4, y0 = 1
  for (bool halftone : {false, true}) {
    Image32 out = FitPicture(b, halftone);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(out.at(x, y), MakeColour(x / 8, 1 + y / 8, 0))
            << halftone << " " << x << "," << y;
  }
}

TEST(ImportFit, StretchHalftoneOfAnyInnerSquare) {
  Bitmap b(10, 10, kBlack);
  for (int y = 2; y < 6; ++y)
    for (int x = 3; x < 7; ++x) b.set(x, y, kWhite);
  EXPECT_EQ(StretchHalftone(b, 4, 3, 2), Image32::Filled(kWhite));
}

TEST(ImportFit, StreamingSkipsRowsItDoesNotNeed) {
  SquareFitter f(100, 1000);  // S = 100, y0 = 450: rows outside 450..549 are not needed
  EXPECT_FALSE(f.WantsRow(0));
  EXPECT_FALSE(f.WantsRow(449));
  EXPECT_TRUE(f.WantsRow(450));
  EXPECT_TRUE(f.WantsRow(549));
  EXPECT_FALSE(f.WantsRow(550));
  // Plain stretching takes 32 of the square's rows: the centres of its cells.
  int plainRows = 0;
  for (int y = 0; y < 1000; ++y) {
    plainRows += f.WantsPlainRow(y);
    if (f.WantsPlainRow(y)) {
      EXPECT_TRUE(f.WantsRow(y)) << y;
    }
  }
  EXPECT_EQ(plainRows, 32);
  EXPECT_TRUE(f.WantsPlainRow(450 + PlainSourceIndex(100, 0, 0)));
  EXPECT_FALSE(f.WantsPlainRow(450 + PlainSourceIndex(100, 0, 0) + 1));
}

// Rows a file never sent are alike: handed over as repeats, they give the
// same icons as handed over whole, for whole rows and for the rows of
// interlacing passes, and for a repeat with no row before it.
TEST(ImportFit, RepeatedRowsGiveWhatTheRowsGive) {
  const int w = 97, h = 130;  // S = 97, y0 = 16: rows 16..112
  std::vector<Colour> busy(w), blank(w, kWhite), partial(w, 0);
  for (int x = 0; x < w; ++x) busy[static_cast<std::size_t>(x)] = MakeColour(x * 2, 255 - x, x ^ 5);
  for (int x = 1; x < w; x += 4) partial[static_cast<std::size_t>(x)] = MakeColour(x, 7, 200);
  for (int firstBlank : {40, 17}) {
    SCOPED_TRACE(firstBlank);
    SquareFitter whole(w, h), repeated(w, h);
    for (int y = 0; y < h; ++y) {
      if (!whole.WantsRow(y)) continue;
      const bool isBlank = y >= firstBlank;
      const Colour* row = isBlank ? blank.data() : busy.data();
      whole.AddRow(y, row);
      if (isBlank && y > firstBlank)
        repeated.AddRepeatedRow(y, row);
      else
        repeated.AddRow(y, row);
    }
    EXPECT_EQ(repeated.Halftone(), whole.Halftone());
    EXPECT_EQ(repeated.Plain(), whole.Plain());
  }
  // Partial rows (a pass: every 4th pixel from 1), repeated from the second on.
  SquareFitter whole(w, h), repeated(w, h);
  bool first = true;
  for (int y = 0; y < h; ++y) {
    if (!whole.WantsRow(y)) continue;
    whole.AddPartialRow(y, partial.data(), 1, 4);
    if (first)
      repeated.AddPartialRow(y, partial.data(), 1, 4);
    else
      repeated.AddRepeatedRow(y, partial.data(), 1, 4);
    first = false;
  }
  EXPECT_EQ(repeated.Halftone(), whole.Halftone());
  EXPECT_EQ(repeated.Plain(), whole.Plain());
  // A repeat with no row before it (no sums made yet) weighs the row itself.
  SquareFitter added(w, h), repeatedFirst(w, h);
  added.AddRow(50, busy.data());
  repeatedFirst.AddRepeatedRow(50, busy.data());
  EXPECT_EQ(repeatedFirst.Halftone(), added.Halftone());
}

}  // namespace
}  // namespace tesmo
