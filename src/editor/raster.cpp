#include "editor/raster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace tesmo {

namespace {

void Plot(Image32& img, int x, int y, Colour c) {
  if (Image32::Inside(x, y)) img.set(x, y, c);
}

}  // namespace

void DrawLine(Image32& img, int x0, int y0, int x1, int y1, Colour c) {
  TraceLine(x0, y0, x1, y1, [&](int x, int y) { Plot(img, x, y, c); });
}

void DrawRectangle(Image32& img, int left, int top, int right, int bottom, Colour border,
                   bool filled, Colour fill) {
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool edge = x == left || x == right || y == top || y == bottom;
      if (edge) {
        Plot(img, x, y, border);
      } else if (filled) {
        Plot(img, x, y, fill);
      }
    }
  }
}

void DrawEllipse(Image32& img, int left, int top, int right, int bottom, Colour border, bool filled,
                 Colour fill) {
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  if (w <= 0 || h <= 0) return;
  // The ellipse fills the box: a pixel is inside when its centre lies inside
  // the ellipse with semi-axes w/2 and h/2, shrunk by a hair so that a 3×3
  // box gives a ring rather than a square. Doubled coordinates keep every
  // test exact and symmetric about both axes of the box.
  const long long W = w, H = h;
  const long long limit = W * W * H * H - W * H;
  // The middle row(s) always reach the left and right sides, the middle
  // column(s) the top and bottom, so thin boxes are touched on all four sides.
  const int midColLo = (w - 1) / 2, midColHi = w / 2;
  const int midRowLo = (h - 1) / 2, midRowHi = h / 2;
  std::vector<std::array<int, 2>> span(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    int lo = midColLo, hi = midColHi;
    if (y == midRowLo || y == midRowHi) {
      lo = 0;
      hi = w - 1;
    } else {
      const long long Y = 2LL * y - (h - 1);
      for (int x = 0; x < midColLo; ++x) {
        const long long X = 2LL * x - (w - 1);
        if (X * X * H * H + Y * Y * W * W < limit) {
          lo = x;
          hi = w - 1 - x;
          break;
        }
      }
    }
    span[static_cast<std::size_t>(y)] = {lo, hi};
  }
  auto inside = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    const auto& s = span[static_cast<std::size_t>(y)];
    return x >= s[0] && x <= s[1];
  };
  for (int y = 0; y < h; ++y) {
    const auto& s = span[static_cast<std::size_t>(y)];
    for (int x = s[0]; x <= s[1]; ++x) {
      const bool edge =
          !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
      if (edge) {
        Plot(img, left + x, top + y, border);
      } else if (filled) {
        Plot(img, left + x, top + y, fill);
      }
    }
  }
}

void FloodFill(Image32& img, int x, int y, Colour fill) {
  if (!Image32::Inside(x, y)) return;
  const Colour seed = img.at(x, y);
  if (seed == fill) return;  // nothing would change
  // Scanline fill with an explicit stack: each pushed seed fills its whole run.
  std::vector<std::array<int, 2>> stack;
  stack.reserve(64);
  stack.push_back({x, y});
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (img.at(sx, sy) != seed) continue;
    int l = sx, r = sx;
    while (l > 0 && img.at(l - 1, sy) == seed) --l;
    while (r < kIconSize - 1 && img.at(r + 1, sy) == seed) ++r;
    for (int i = l; i <= r; ++i) img.set(i, sy, fill);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kIconSize) continue;
      bool inRun = false;
      for (int i = l; i <= r; ++i) {
        const bool match = img.at(i, ny) == seed;
        if (match && !inRun) stack.push_back({i, ny});
        inRun = match;
      }
    }
  }
}

}  // namespace tesmo
