#pragma once
// Cells: the icon's pixels as the editor addresses them. Cell (column, row)
// counts from the top-left corner; the icon's own cells are 0..31 on each
// axis, but a gesture dragged beyond the canvas or a floating block pushed off
// its edge may name cells outside that range.

#include "editor/image.h"

namespace tesmo {

struct Cell {
  int column = 0;
  int row = 0;
  bool operator==(const Cell&) const = default;
};

// A box of whole cells: `columns` × `rows` cells from (left, top).
struct CellRect {
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;

  // The box whose opposite corners are the two cells, both included.
  static constexpr CellRect Spanning(Cell a, Cell b) {
    const int firstColumn = a.column < b.column ? a.column : b.column;
    const int firstRow = a.row < b.row ? a.row : b.row;
    const int lastColumn = a.column < b.column ? b.column : a.column;
    const int lastRow = a.row < b.row ? b.row : a.row;
    return {firstColumn, firstRow, lastColumn - firstColumn + 1, lastRow - firstRow + 1};
  }
  constexpr Cell topLeft() const { return {left, top}; }
  constexpr Cell bottomRight() const { return {left + columns - 1, top + rows - 1}; }
  bool operator==(const CellRect&) const = default;
};

constexpr bool IsOnIcon(Cell c) {
  return Image32::Inside(c.column, c.row);
}

}  // namespace tesmo
