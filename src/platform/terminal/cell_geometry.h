// Where the picture goes in a terminal: the screen's 4:3 picture fitted to
// the character cells, two picture rows per cell (the upper and the lower
// half of a cell can have their own colour).
#pragma once

namespace vimba {

// The picture as a grid of dots: `dotsWide` x `dotsHigh` dots, drawn in the
// cells from column `left`, row `top` (0-based), `columns` x `rows` cells.
struct CellGeometry {
  int dotsWide = 0;
  int dotsHigh = 0;
  int columns = 0;
  int rows = 0;
  int left = 0;
  int top = 0;
};

// Smallest picture worth showing, in dots.
inline constexpr int kMinDotsWide = 32;
inline constexpr int kMinDotsHigh = 24;

// A terminal's word on the size of its cells is untrusted: a cell of 1 to
// 512 pixels a side is believed (a large font on an 8K monitor stays well
// inside), any other size counts as not said.
inline constexpr int kMaxCellPixels = 512;
inline constexpr bool PlausibleCell(int width, int height) {
  return width >= 1 && height >= 1 && width <= kMaxCellPixels && height <= kMaxCellPixels;
}

// Fits a `width` x `height` screen into a terminal of `termColumns` x
// `termRows` cells, keeping the screen's shape, as large as fits and
// centred. `cellWidth` and `cellHeight` are a cell's size in pixels when the
// terminal reports it (0 when not: a cell is then taken as twice as high as
// wide). Returns false when the picture would be smaller than the minimum.
bool FitToCells(int width, int height, int termColumns, int termRows, int cellWidth,
                int cellHeight, CellGeometry& geometry);

}  // namespace vimba
