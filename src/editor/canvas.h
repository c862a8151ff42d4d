#pragma once
// The zoomed canvas: 384×384 pixels that show the icon 12 times enlarged,
// each cell as an 11×11 square with a grid line on every 12k+11. Also the
// canvas geometry of what lies over it (the pointer's bands, the rubber band,
// the line preview, a floating block), shared by the canvas widget, which
// draws them, and the editor, which hit-tests presses against them.

#include <cmath>
#include <vector>

#include "editor/cell.h"
#include "editor/image.h"

namespace tesmo {

// A rectangle in canvas pixels (the canvas's drawing area starts at 0, 0).
struct CanvasRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  int right() const { return left + width; }   // exclusive
  int bottom() const { return top + height; }  // exclusive
  CanvasRect United(const CanvasRect& o) const;
  // Strictly between left and left + width and between top and top + height
  // (the press-inside-the-selection test): a position on the left or top
  // edge is not inside.
  bool ContainsStrictly(double x, double y) const {
    return left < x && x < left + width && top < y && y < top + height;
  }
  bool operator==(const CanvasRect&) const = default;
};

struct CanvasPoint {
  int x = 0, y = 0;
  bool operator==(const CanvasPoint&) const = default;
};

// The cell under a pointer position on one axis: the position rounded to the
// nearest whole pixel (halves to even), then divided by 12 truncated toward
// zero. So 0..383 give 0..31, and up to 11 pixels before the canvas still
// give cell 0.
inline int CellOfPixel(double v) {
  return static_cast<int>(std::nearbyint(v)) / kCellPitch;
}
inline Cell CellAt(double x, double y) {
  return {CellOfPixel(x), CellOfPixel(y)};
}

// The 11×11 square that shows a cell (its grid lines excluded).
constexpr CanvasRect CellSquare(Cell c) {
  return {kCellPitch * c.column, kCellPitch * c.row, kCellPitch - 1, kCellPitch - 1};
}

// The pointer's two highlight bands, one pixel wide: the column band's sides
// lie on the grid lines on either side of its column, its ends just beyond
// the canvas; the row band likewise.
constexpr CanvasRect ColumnBandRect(int column) {
  return {kCellPitch * column - 1, -1, kCellPitch + 1, kCanvasSize + 2};
}
constexpr CanvasRect RowBandRect(int row) {
  return {-1, kCellPitch * row - 1, kCanvasSize + 2, kCellPitch + 1};
}

// The dash-dot outline around a box of cells (the selection, or the rubber
// band of a shape): two pixels outside the grid lines that enclose the box,
// so it never hides a cell's own pixels.
constexpr CanvasRect RubberBandRect(const CellRect& cells) {
  return {kCellPitch * cells.left - 3, kCellPitch * cells.top - 3, kCellPitch * cells.columns + 5,
          kCellPitch * cells.rows + 5};
}

// Where the dotted line preview meets a cell: 3 pixels into its square.
constexpr CanvasPoint LinePointOfCell(Cell c) {
  return {kCellPitch * c.column + 3, kCellPitch * c.row + 3};
}

// A floating block is framed by a one-pixel border and, inside it, a
// two-pixel margin around its squares, so that each square lies exactly over
// the cell it will be written to. Its own pixels (where a press grabs it)
// start inside the border; its squares start kFloatingBlockInset pixels
// inside its outer corner.
inline constexpr int kFloatingBlockBorder = 1;
inline constexpr int kFloatingBlockMargin = 2;
inline constexpr int kFloatingBlockInset = kFloatingBlockBorder + kFloatingBlockMargin;

// The outer rectangle of a floating block of `columns` × `rows` pixels whose
// top-left pixel stands on `topLeft`.
constexpr CanvasRect FloatingBlockRect(Cell topLeft, int columns, int rows) {
  return {kCellPitch * topLeft.column - kFloatingBlockInset,
          kCellPitch * topLeft.row - kFloatingBlockInset,
          kCellPitch * columns + 2 * kFloatingBlockInset, kCellPitch * rows + 2 * kFloatingBlockInset};
}

class Canvas {
 public:
  Canvas();
  Colour at(int x, int y) const { return px_[static_cast<std::size_t>(y * kCanvasSize + x)]; }
  const Colour* data() const { return px_.data(); }

  // Paints the whole canvas from the image at 12× (grid gone afterwards).
  void Redraw(const Image32& image);
  // The 64 grid lines.
  void DrawGrid();
  // The pen's paint: one cell's 11×11 square, grid lines untouched.
  void PaintCell(Cell cell, Colour c);

 private:
  std::vector<Colour> px_;
};

// Renders the finished canvas (cells and grid) of an image in one go.
Canvas RenderCanvas(const Image32& image);

}  // namespace tesmo
