#pragma once
// The zoomed canvas `Picture1`: 384×384 pixels that show the icon 12 times
// enlarged, each cell as an 11×11 block with a grid line on every 12k+11.

#include <vector>

#include "editor/image.h"

namespace tesmo {

struct CanvasRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  int right() const { return left + width; }   // exclusive
  int bottom() const { return top + height; }  // exclusive
  CanvasRect united(const CanvasRect& o) const;
  bool operator==(const CanvasRect&) const = default;
};

class Canvas {
 public:
  Canvas();
  Colour at(int x, int y) const { return px_[static_cast<std::size_t>(y * kCanvasSize + x)]; }
  const Colour* data() const { return px_.data(); }

  // Paints the whole canvas from the image at 12× (grid gone afterwards).
  void Redraw(const Image32& image);
  // The 64 grid lines.
  void DrawGrid();
  // The pen's paint: one cell's 11×11 block, grid lines untouched.
  void PaintCell(int cx, int cy, Colour c);

 private:
  std::vector<Colour> px_;
};

// Renders the finished canvas (cells and grid) of an image in one go.
Canvas RenderCanvas(const Image32& image);

}  // namespace tesmo
