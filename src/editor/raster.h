#pragma once
// Pixel rasterisation on the 32×32 image: lines, rectangles, ellipses inscribed
// in a cell box, and the four-connected flood fill.

#include "editor/image.h"

namespace tesmo {

// Calls f(x, y) for every point of the one-pixel line from (x0, y0) to
// (x1, y1), both ends included, one point per step along the longer axis
// (Bresenham).
template <typename F>
void TraceLine(int x0, int y0, int x1, int y1, F&& f) {
  const int dx = x1 > x0 ? x1 - x0 : x0 - x1;
  const int dy = -(y1 > y0 ? y1 - y0 : y0 - y1);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    f(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A one-pixel line from (x0, y0) to (x1, y1), both ends included (TraceLine).
// Pixels outside the image are skipped.
void DrawLine(Image32& img, int x0, int y0, int x1, int y1, Colour c);

// The shapes over the inclusive cell box (left..right, top..bottom).
// Outline in `border`; with `filled`, every pixel inside it in `fill`.
void DrawRectangle(Image32& img, int left, int top, int right, int bottom, Colour border,
                   bool filled, Colour fill);
void DrawEllipse(Image32& img, int left, int top, int right, int bottom, Colour border, bool filled,
                 Colour fill);

// Every pixel of the seed's colour joined to (x, y) through horizontal or
// vertical neighbours of that colour takes `fill`. Iterative; no recursion.
void FloodFill(Image32& img, int x, int y, Colour fill);

}  // namespace tesmo
