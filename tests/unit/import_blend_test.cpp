// The fast paths of the PNG decode and the fitting against the plain
// arithmetic they stand in for.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "files/import_decode.h"
#include "files/import_fit.h"
#include "files/import_formats.h"

namespace tesmo {
namespace {

TEST(ImportBlend, Div255IsTheDivisionOverEverySumTheBlendMakes) {
  // The largest sum: 255 × 255 + 127.
  for (std::uint32_t x = 0; x <= 255 * 255 + 127; ++x)
    ASSERT_EQ(import_detail::Div255(x), x / 255) << x;
}

TEST(ImportBlend, BlendRowEqualsOverBackgroundForEveryChannelAndAlpha) {
  // One row holds every (value, alpha) pair in each channel, the three
  // channels shifted against each other so that they differ.
  std::vector<std::uint8_t> rgba;
  for (int a = 0; a < 256; ++a) {
    for (int v = 0; v < 256; ++v) {
      rgba.push_back(static_cast<std::uint8_t>(v));
      rgba.push_back(static_cast<std::uint8_t>(255 - v));
      rgba.push_back(static_cast<std::uint8_t>((v * 7) & 0xFF));
      rgba.push_back(static_cast<std::uint8_t>(a));
    }
  }
  const int n = static_cast<int>(rgba.size() / 4);
  std::vector<Colour> out(static_cast<std::size_t>(n), 0x01020304);
  // Only [first, end) is written: the rest stays as it was.
  const int first = 3, end = n - 5;
  import_detail::BlendRow(rgba.data(), out.data(), first, end);
  for (int x = 0; x < n; ++x) {
    const std::uint8_t* p = &rgba[4 * static_cast<std::size_t>(x)];
    const Colour want =
        x >= first && x < end ? OverBackground(p[0], p[1], p[2], p[3]) : 0x01020304u;
    ASSERT_EQ(out[static_cast<std::size_t>(x)], want) << "pixel " << x;
  }
  // The two ends of alpha: the colour itself, and the background.
  EXPECT_EQ(OverBackground(10, 20, 30, 255), MakeColour(10, 20, 30));
  EXPECT_EQ(OverBackground(10, 20, 30, 0), kImportBackground);
}

// The fitter sums neighbouring pixels of a cell before weighing them: the
// result must be the weighed sum pixel by pixel, for widths where cells
// split pixels and where they do not, with and without a shrink.
TEST(ImportBlend, FitterRunsEqualPixelByPixelWeights) {
  struct Case {
    int w, h, scale;
  };
  const Case cases[] = {{64, 64, 1},    {100, 37, 1},   {301, 299, 1}, {33, 300, 1},
                        {2000, 700, 4}, {517, 1300, 8}, {31, 31, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " /" << c.scale);
    SquareFitter f(c.w, c.h, c.scale);
    const int rw = f.rowsWide();
    std::vector<Colour> row(static_cast<std::size_t>(rw));
    // The exact area average computed directly in the original's units.
    const Crop crop = f.crop();
    const std::int64_t side = crop.side, x0 = crop.x0Rounded(), y0 = crop.y0;
    std::vector<std::uint64_t> acc(kIconSize * kIconSize * 3, 0);
    auto colour = [&](int x, int y) {
      return MakeColour((x * 13 + y * 7) & 0xFF, (x * x + y) & 0xFF, (x ^ (y * 3)) & 0xFF);
    };
    auto overlap = [](std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1) {
      return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
    };
    for (int y = 0; y < f.rowCount(); ++y) {
      for (int x = 0; x < rw; ++x) row[static_cast<std::size_t>(x)] = colour(x, y);
      if (f.WantsRow(y)) f.AddRow(y, row.data());
      // Incoming pixel (x, y) covers [x·s, (x+1)·s) of the original, scaled by 32;
      // cell i covers [32·x0 + i·side, 32·x0 + (i+1)·side).
      for (int cy = 0; cy < kIconSize; ++cy) {
        const std::int64_t wy = overlap(32 * y0 + cy * side, 32 * y0 + (cy + 1) * side,
                                        32LL * c.scale * y, 32LL * c.scale * (y + 1));
        if (wy == 0) continue;
        for (int x = 0; x < rw; ++x) {
          for (int cx = 0; cx < kIconSize; ++cx) {
            const std::int64_t wx = overlap(32 * x0 + cx * side, 32 * x0 + (cx + 1) * side,
                                            32LL * c.scale * x, 32LL * c.scale * (x + 1));
            if (wx == 0) continue;
            const Colour px = colour(x, y);
            std::uint64_t* a = &acc[static_cast<std::size_t>((cy * kIconSize + cx) * 3)];
            a[0] += static_cast<std::uint64_t>(wx * wy) * RedOf(px);
            a[1] += static_cast<std::uint64_t>(wx * wy) * GreenOf(px);
            a[2] += static_cast<std::uint64_t>(wx * wy) * BlueOf(px);
          }
        }
      }
    }
    const std::uint64_t total = static_cast<std::uint64_t>(side * side);
    const Image32 got = f.Halftone();
    for (int cy = 0; cy < kIconSize; ++cy) {
      for (int cx = 0; cx < kIconSize; ++cx) {
        const std::uint64_t* a = &acc[static_cast<std::size_t>((cy * kIconSize + cx) * 3)];
        auto ch = [&](int k) { return static_cast<int>((a[k] + total / 2) / total); };
        ASSERT_EQ(got.at(cx, cy), MakeColour(ch(0), ch(1), ch(2))) << cx << "," << cy;
      }
    }
    // Every column the fitting reads lies in [firstColumn, endColumn).
    EXPECT_LE(0, f.firstColumn());
    EXPECT_LT(f.firstColumn(), f.endColumn());
    EXPECT_LE(f.endColumn(), rw);
  }
}

}  // namespace
}  // namespace tesmo
