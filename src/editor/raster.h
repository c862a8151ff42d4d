#pragma once
// Pixel rasterisation on the 32×32 image: lines, rectangles, ellipses inscribed
// in a cell box, and the four-connected flood fill.

#include "editor/image.h"

namespace tesmo {

// A one-pixel line from (x0, y0) to (x1, y1), both ends included, one pixel per
// step along the longer axis (Bresenham). Pixels outside the image are skipped.
void DrawLine(Image32& img, int x0, int y0, int x1, int y1, Colour c);

// The shapes over the inclusive cell box (left..right, top..bottom).
// Outline in `border`; with `filled`, every pixel inside it in `fill`.
void DrawRectangle(Image32& img, int left, int top, int right, int bottom, Colour border,
                   bool filled, Colour fill);
void DrawEllipse(Image32& img, int left, int top, int right, int bottom, Colour border,
                 bool filled, Colour fill);

// Every pixel of the seed's colour joined to (x, y) through horizontal or
// vertical neighbours of that colour takes `fill`. Iterative; no recursion.
void FloodFill(Image32& img, int x, int y, Colour fill);

}  // namespace tesmo
