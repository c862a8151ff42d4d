#include "files/import_fit.h"

#include <algorithm>
#include <cassert>

namespace tesmo {

namespace {

struct ChannelSums {
  std::uint64_t r, g, b;
};

// The channel sums of row[begin, end). A run is at most a row of at most
// 1,000,000 pixels: 255 × 1,000,000 fits the 32-bit sums. -O2 leaves the
// loop scalar; it is most of the fitting's work.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
ChannelSums
SumChannels(const Colour* row, int begin, int end) {
  std::uint32_t r = 0, g = 0, b = 0;
  for (int x = begin; x < end; ++x) {
    const Colour c = row[x];
    r += c & 0xFF;
    g += (c >> 8) & 0xFF;
    b += (c >> 16) & 0xFF;
  }
  return {r, g, b};
}

}  // namespace

int HalveRoundHalfEven(int v) {
  int k = v / 2;
  if (v % 2 == 0) return k;
  return (k % 2 == 0) ? k : k + 1;
}

Crop CropFor(int width, int height) {
  Crop c;
  if (width > height) {
    c.side = height;
    c.x0Twice = width - height;
    c.y0 = 0;
  } else {
    c.side = width;
    c.x0Twice = 0;
    c.y0 = HalveRoundHalfEven(height - width);
  }
  return c;
}

int PlainSourceIndex(int side, int originTwice, int i) {
  // Centre of cell i: originTwice/2 + (2i+1)·side/64, all over a common 64.
  std::int64_t num =
      32 * static_cast<std::int64_t>(originTwice) + static_cast<std::int64_t>(2 * i + 1) * side;
  return static_cast<int>(num / 64);  // num >= 0: division is the floor
}

std::vector<SquareFitter::Weight> SquareFitter::AxisWeights(int pixels, int unitsPerPixel,
                                                            std::int64_t originUnits,
                                                            std::int64_t extentUnits) {
  // Everything is measured in 1/32 of a unit: cell i spans
  // [32·origin + i·extent, 32·origin + (i+1)·extent), incoming pixel j spans
  // [32·u·j, 32·u·(j+1)). The weights of one cell add up to `extent`.
  std::vector<Weight> out;
  const std::int64_t pix = 32 * static_cast<std::int64_t>(unitsPerPixel);
  for (int i = 0; i < kIconSize; ++i) {
    std::int64_t a = 32 * originUnits + i * extentUnits;
    std::int64_t b = a + extentUnits;
    std::int64_t j0 = a / pix;
    std::int64_t j1 = (b + pix - 1) / pix;  // exclusive
    for (std::int64_t j = j0; j < j1; ++j) {
      std::int64_t lo = std::max(a, j * pix);
      std::int64_t hi = std::min(b, (j + 1) * pix);
      if (hi <= lo) continue;
      // A square inside the picture never reaches past its last pixel; keep
      // any rounding spill on the last pixel rather than reading beyond it.
      int jj = static_cast<int>(std::min<std::int64_t>(j, pixels - 1));
      out.push_back({jj, i, static_cast<std::uint64_t>(hi - lo)});
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Weight& l, const Weight& r) { return l.pixel < r.pixel; });
  return out;
}

SquareFitter::SquareFitter(int width, int height, int scale)
    : SquareFitter(width, height, scale, CropFor(width, height)) {}

SquareFitter::SquareFitter(int width, int height, int scale, const Crop& square)
    : width_(width),
      height_(height),
      scale_(std::max(1, scale)),
      rowsWide_((width + scale_ - 1) / scale_),
      rowCount_((height + scale_ - 1) / scale_),
      crop_(square) {
  assert(width > 0 && height > 0 && crop_.side > 0);
  for (int i = 0; i < kIconSize; ++i) {
    plainX_[i] = std::clamp(PlainSourceIndex(crop_.side, crop_.x0Twice, i), 0, width_ - 1);
    plainY_[i] = std::clamp(PlainSourceIndex(crop_.side, 2 * crop_.y0, i), 0, height_ - 1);
  }
  // Halftone units: one original pixel; an incoming pixel covers `scale` of them.
  extent_ = static_cast<std::uint64_t>(crop_.side);
  colWeights_ = AxisWeights(rowsWide_, scale_, crop_.x0Rounded(), crop_.side);
  // Only the square's rows carry weights: index those alone, so that a tall
  // picture costs no table of its height.
  rowWeights_ = AxisWeights(rowCount_, scale_, crop_.y0, crop_.side);
  if (!rowWeights_.empty()) {
    firstRow_ = rowWeights_.front().pixel;
    const int rows = rowWeights_.back().pixel - firstRow_ + 1;
    rowStart_.assign(static_cast<std::size_t>(rows) + 1, 0);
    for (const Weight& w : rowWeights_)
      ++rowStart_[static_cast<std::size_t>(w.pixel - firstRow_) + 1];
    for (std::size_t i = 1; i < rowStart_.size(); ++i) rowStart_[i] += rowStart_[i - 1];
  }
  for (const Weight& w : colWeights_) {
    if (!colRuns_.empty()) {
      Run& last = colRuns_.back();
      if (last.end == w.pixel && last.cell == w.cell && last.w == w.w) {
        ++last.end;
        continue;
      }
    }
    colRuns_.push_back({w.pixel, w.pixel + 1, w.cell, w.w});
  }
  firstColumn_ = rowsWide_;
  endColumn_ = 0;
  auto use = [&](int x) {
    firstColumn_ = std::min(firstColumn_, x);
    endColumn_ = std::max(endColumn_, x + 1);
  };
  if (scale_ == 1)
    for (int x : plainX_) use(x);
  for (const Weight& w : colWeights_) use(w.pixel);
  if (endColumn_ == 0) firstColumn_ = 0;
  acc_.assign(static_cast<std::size_t>(kIconSize * kIconSize * 3), 0);
  rowAcc_.assign(static_cast<std::size_t>(kIconSize * 3), 0);
}

const SquareFitter::Weight* SquareFitter::RowWeightsBegin(int y) const {
  const int i = y - firstRow_;
  if (i < 0 || i + 1 >= static_cast<int>(rowStart_.size())) return nullptr;
  return rowWeights_.data() + rowStart_[static_cast<std::size_t>(i)];
}

const SquareFitter::Weight* SquareFitter::RowWeightsEnd(int y) const {
  const int i = y - firstRow_;
  if (i < 0 || i + 1 >= static_cast<int>(rowStart_.size())) return nullptr;
  return rowWeights_.data() + rowStart_[static_cast<std::size_t>(i) + 1];
}

bool SquareFitter::WantsRow(int y) const {
  if (y < 0 || y >= rowCount_) return false;
  if (RowWeightsBegin(y) != RowWeightsEnd(y)) return true;
  return WantsPlainRow(y);
}

bool SquareFitter::WantsPlainRow(int y) const {
  if (y < 0 || y >= rowCount_ || scale_ != 1) return false;
  return std::find(std::begin(plainY_), std::end(plainY_), y) != std::end(plainY_);
}

void SquareFitter::AddRow(int y, const Colour* row) {
  if (y < 0 || y >= rowCount_) return;
  AddPlain(y, row, 0, 1);
  sumsValid_ = false;
  AddHalftone(y, row);
}

void SquareFitter::AddPartialRow(int y, const Colour* row, int firstX, int step) {
  if (y < 0 || y >= rowCount_ || step <= 0) return;
  AddPlain(y, row, firstX, step);
  // The sums are linear: the zeros in place of the other pixels add nothing.
  sumsValid_ = false;
  AddHalftone(y, row);
}

void SquareFitter::AddRepeatedRow(int y, const Colour* row, int firstX, int step) {
  if (y < 0 || y >= rowCount_ || step <= 0) return;
  AddPlain(y, row, firstX, step);
  if (sumsValid_) {
    AddWeightedSums(y);
  } else {
    AddHalftone(y, row);
  }
}

void SquareFitter::AddPlain(int y, const Colour* row, int firstX, int step) {
  if (scale_ != 1) return;
  for (int i = 0; i < kIconSize; ++i) {
    if (plainY_[i] != y) continue;
    for (int k = 0; k < kIconSize; ++k) {
      const int x = plainX_[k];
      if (x >= firstX && (x - firstX) % step == 0) plain_.set(k, i, row[x]);
    }
  }
}

void SquareFitter::AddHalftone(int y, const Colour* row) {
  if (RowWeightsBegin(y) == RowWeightsEnd(y)) return;
  std::fill(rowAcc_.begin(), rowAcc_.end(), 0);
  for (const Run& run : colRuns_) {
    const ChannelSums sum = SumChannels(row, run.begin, run.end);
    std::uint64_t* a = &rowAcc_[static_cast<std::size_t>(run.cell * 3)];
    a[0] += run.w * sum.r;
    a[1] += run.w * sum.g;
    a[2] += run.w * sum.b;
  }
  sumsValid_ = true;
  AddWeightedSums(y);
}

// Adds the row sums (rowAcc_) to the icon pixels row y covers, by weight.
void SquareFitter::AddWeightedSums(int y) {
  const Weight* begin = RowWeightsBegin(y);
  const Weight* end = RowWeightsEnd(y);
  for (const Weight* wy = begin; wy != end; ++wy) {
    std::uint64_t* dst = &acc_[static_cast<std::size_t>(wy->cell * kIconSize * 3)];
    for (int k = 0; k < kIconSize * 3; ++k) dst[k] += wy->w * rowAcc_[static_cast<std::size_t>(k)];
  }
}

Image32 SquareFitter::Plain() const {
  return plain_;
}

Image32 SquareFitter::Halftone() const {
  Image32 out;
  const std::uint64_t total = extent_ * extent_;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      const std::uint64_t* a = &acc_[static_cast<std::size_t>((y * kIconSize + x) * 3)];
      auto ch = [&](int k) { return static_cast<int>((a[k] + total / 2) / total); };
      out.set(x, y, MakeColour(ch(0), ch(1), ch(2)));
    }
  }
  return out;
}

Image32 FitPicture(const Bitmap& picture, bool halftone) {
  if (picture.empty()) return Image32::Filled(kWhite);
  SquareFitter f(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y) {
    if (f.WantsRow(y)) f.AddRow(y, &picture.px[static_cast<std::size_t>(y) * picture.width]);
  }
  return halftone ? f.Halftone() : f.Plain();
}

Image32 StretchHalftone(const Bitmap& picture, int side, int x, int y) {
  if (picture.empty() || side <= 0) return Image32::Filled(kWhite);
  SquareFitter f(picture.width, picture.height, 1, Crop{side, 2 * x, y});
  for (int r = 0; r < picture.height; ++r) {
    if (f.WantsRow(r)) f.AddRow(r, &picture.px[static_cast<std::size_t>(r) * picture.width]);
  }
  return f.Halftone();
}

}  // namespace tesmo
