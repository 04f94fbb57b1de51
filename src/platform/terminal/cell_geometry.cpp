#include "platform/terminal/cell_geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vimba {

bool FitToCells(int width, int height, int termColumns, int termRows, int cellWidth,
                int cellHeight, CellGeometry& geometry) {
  if (width <= 0 || height <= 0 || termColumns <= 0 || termRows <= 0) return false;
  // A dot is one cell wide and half a cell high; its height over its width:
  double dotAspect = PlausibleCell(cellWidth, cellHeight) ? cellHeight / (2.0 * cellWidth) : 1.0;
  const double maxHigh = 2.0 * termRows;
  // The widest picture whose height, in dots, still fits (in doubles, and
  // bounded before it becomes an int). No more dots than pixels: a dot
  // always covers at least one pixel.
  int wide = static_cast<int>(std::min({static_cast<double>(termColumns), static_cast<double>(width),
                                        maxHigh * dotAspect * width / height}));
  int high = static_cast<int>(std::min({maxHigh, static_cast<double>(height),
                                        std::round(wide * static_cast<double>(height) / (width * dotAspect))}));
  if (wide < kMinDotsWide || high < kMinDotsHigh) return false;
  geometry.dotsWide = wide;
  geometry.dotsHigh = high;
  geometry.columns = wide;
  geometry.rows = (high + 1) / 2;
  geometry.left = (termColumns - geometry.columns) / 2;
  geometry.top = (termRows - geometry.rows) / 2;
  return true;
}

}  // namespace vimba
