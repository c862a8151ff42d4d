/*
 * Draws the editor's enlarged view into one pixel buffer: each icon pixel fills a square cell, and
 * grid lines take the last column and row of every cell. RenderCanvas fills the cells before it
 * draws the grid, and PaintCell later repaints only a cell's interior, so the grid drawn over it
 * stays.
 */
#include "editor/canvas.h"

#include <algorithm>

namespace tesmo {

CanvasRect CanvasRect::United(const CanvasRect& o) const {
  // An empty rectangle adds nothing, so the union of an empty one with r is r.
  if (empty()) return o;
  if (o.empty()) return *this;
  const int l = std::min(left, o.left);
  const int t = std::min(top, o.top);
  return {l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t};
}

Canvas::Canvas() : px_(static_cast<std::size_t>(kCanvasSize * kCanvasSize), kWhite) {}

void Canvas::Redraw(const Image32& image) {
  // Exactly 12× with no mixing: image pixel (x, y) fills the 12×12 square.
  for (int y = 0; y < kCanvasSize; ++y) {
    Colour* row = &px_[static_cast<std::size_t>(y * kCanvasSize)];
    const int iy = y / kCellPitch;
    for (int ix = 0; ix < kIconSize; ++ix) {
      std::fill_n(row + ix * kCellPitch, kCellPitch, image.at(ix, iy));
    }
  }
}

void Canvas::DrawGrid() {
  for (int k = 0; k < kIconSize; ++k) {
    // g is the last pixel of cell k, the column and row that PaintCell leaves out.
    const int g = kCellPitch * k + kCellPitch - 1;
    for (int i = 0; i < kCanvasSize; ++i) {
      px_[static_cast<std::size_t>(i * kCanvasSize + g)] = kGridColour;  // column g
      px_[static_cast<std::size_t>(g * kCanvasSize + i)] = kGridColour;  // row g
    }
  }
}

void Canvas::PaintCell(Cell cell, Colour c) {
  // Covering only pitch − 1 pixels in each direction leaves the grid line on the right and bottom
  // edges of the cell untouched.
  for (int y = 0; y < kCellPitch - 1; ++y) {
    Colour* row = &px_[static_cast<std::size_t>((cell.row * kCellPitch + y) * kCanvasSize)];
    std::fill_n(row + cell.column * kCellPitch, kCellPitch - 1, c);
  }
}

Canvas RenderCanvas(const Image32& image) {
  Canvas c;
  c.Redraw(image);
  c.DrawGrid();
  return c;
}

}  // namespace tesmo
