#pragma once
// Fitting a picture into the 32×32 icon: its centred square (the largest
// square that fits, centred on the longer side) scaled to 32×32, either by
// plain stretching (one source pixel per icon pixel) or by halftone
// stretching (the exact area average). Pure functions and a row-streaming
// fitter, no Qt, so a batch converter can reuse them.

#include <cstdint>
#include <vector>

#include "editor/image.h"

namespace tesmo {

// v / 2 for v >= 0, a half going to the even neighbour: 51 → 26 (25.5), 53 → 26 (26.5).
int HalveRoundHalfEven(int v);

// The centred square of a W×H picture.
struct Crop {
  int side = 0;     // S: the shorter side
  int x0Twice = 0;  // 2 × x0: x0 is kept exact, a whole number or a half
  int y0 = 0;       // already brought to a whole number, a half going to the even neighbour

  double x0() const { return x0Twice / 2.0; }
  // x0 as halftone stretching takes it: a half goes to the even neighbour.
  int x0Rounded() const { return HalveRoundHalfEven(x0Twice); }
  bool operator==(const Crop&) const = default;
};

// W > H: S = H, x0 = (W − H) / 2 exact, y0 = 0. Otherwise S = W, x0 = 0,
// y0 = (H − W) / 2 rounded half to even.
Crop CropFor(int width, int height);

// Plain stretching along one axis: the source coordinate that icon pixel `i`
// (0..31) takes from a square of `side` pixels starting at originTwice / 2.
// It is the pixel under the centre of the icon pixel's cell of the square,
// origin + (i + ½)·side/32; a centre that falls exactly on the edge between
// two pixels takes the pixel after the edge (floor of the centre).
int PlainSourceIndex(int side, int originTwice, int i);

// Streams a picture's rows, top to bottom, and builds both fittings of its
// centred square without holding the picture: memory is a few kilobytes plus
// one row, whatever the picture's size.
//
// `scale` lets the rows come from a copy shrunk by a whole factor (a JPEG
// decoded at 1/2, 1/4 or 1/8): each incoming pixel then stands for scale×scale
// pixels of the width×height original (the last row and column possibly
// fewer). The halftone result is then the area average over those coarser
// pixels; plain stretching needs scale 1.
class SquareFitter {
 public:
  SquareFitter(int width, int height, int scale = 1);
  // The same for any square that lies inside the picture.
  SquareFitter(int width, int height, int scale, const Crop& square);

  int rowsWide() const { return rowsWide_; }  // pixels in an incoming row
  int rowCount() const { return rowCount_; }  // incoming rows
  // The incoming pixels [firstColumn, endColumn) of a row that AddRow reads.
  int firstColumn() const { return firstColumn_; }
  int endColumn() const { return endColumn_; }
  // Whether row y contributes to either fitting; rows that do not may be skipped.
  bool WantsRow(int y) const;
  // Whether row y is one plain stretching takes pixels from (32 rows at most).
  bool WantsPlainRow(int y) const;
  // Row y (0-based, of the incoming picture), `rowsWide()` pixels. Rows may
  // come in any order, each once.
  void AddRow(int y, const Colour* row);
  // Part of row y: the pixels x = firstX, firstX + step, ...; the row's other
  // pixels must be 0 in `row` (they come in other calls, as the passes of an
  // interlaced picture do). Every pixel of the row once, in any number of calls.
  void AddPartialRow(int y, const Colour* row, int firstX, int step);
  // Row y (or its part, as AddPartialRow takes it) holds the same pixels as
  // the row last added, with the same firstX and step: its column sums are
  // reused rather than computed again, so a picture's missing rows, all of
  // one colour, cost a few operations each instead of a pass over the row.
  void AddRepeatedRow(int y, const Colour* row, int firstX = 0, int step = 1);

  const Crop& crop() const { return crop_; }
  Image32 Plain() const;  // meaningful only with scale 1
  Image32 Halftone() const;

 private:
  struct Weight {
    int pixel;        // incoming pixel index along the axis
    int cell;         // icon pixel index 0..31
    std::uint64_t w;  // overlap length in the axis' units
  };
  static std::vector<Weight> AxisWeights(int pixels, int unitsPerPixel, std::int64_t originUnits,
                                         std::int64_t extentUnits);

  int width_, height_, scale_;
  int rowsWide_, rowCount_;
  int firstColumn_ = 0, endColumn_ = 0;
  Crop crop_;
  std::uint64_t extent_ = 1;  // the square's side in halftone units (per axis)
  int plainX_[kIconSize]{}, plainY_[kIconSize]{};
  // Neighbouring incoming pixels of one row with the same cell and weight:
  // their channels are summed first and weighed once.
  struct Run {
    int begin, end;   // incoming pixels [begin, end)
    int cell;         // icon pixel index 0..31
    std::uint64_t w;  // the weight of each
  };
  void AddPlain(int y, const Colour* row, int firstX, int step);
  void AddHalftone(int y, const Colour* row);
  void AddWeightedSums(int y);
  const Weight* RowWeightsBegin(int y) const;
  const Weight* RowWeightsEnd(int y) const;

  std::vector<Weight> colWeights_;  // sorted by pixel
  std::vector<Run> colRuns_;        // colWeights_ merged into runs
  // The row weights sorted by row; the rows [firstRow_, firstRow_ + n) of
  // the square have theirs at [rowStart_[y - firstRow_], rowStart_[y - firstRow_ + 1]).
  std::vector<Weight> rowWeights_;
  std::vector<std::uint32_t> rowStart_;
  int firstRow_ = 0;
  std::vector<std::uint64_t> acc_;     // 32×32×3 sums
  std::vector<std::uint64_t> rowAcc_;  // 32×3 sums of the current row
  bool sumsValid_ = false;             // rowAcc_ holds the sums of the row last added
  Image32 plain_ = Image32::Filled(kWhite);
};

// The whole picture at once: the icon from `picture`'s centred square.
Image32 FitPicture(const Bitmap& picture, bool halftone);

// Stretches the square of `side` pixels at (x, y) of `picture` to 32×32 by
// exact area average (the square must lie inside the picture).
Image32 StretchHalftone(const Bitmap& picture, int side, int x, int y);

}  // namespace tesmo
