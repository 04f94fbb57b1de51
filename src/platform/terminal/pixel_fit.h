// Where a picture of real pixels goes in a terminal that shows them (sixel,
// kitty graphics), centred on the cells, within the terminal's pixels and
// the largest image it takes: the screen at the largest whole-number scale
// that fits, or scaled sharp to the largest 4:3 size (present/letterbox.h,
// PlacePicture, the window's rule: by default where whole numbers fill less
// than 80 % of the height); smaller than the screen, reduced keeping the
// brightest pixel of each block.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph/display.h"
#include "platform/present/scaling.h"

namespace vimba {

struct PixelGeometry {
  int width = 0, height = 0;  // the picture as shown, in pixels
  int scale = 0;              // each screen pixel as scale x scale; 0: sharp or reduced
  bool sharp = false;         // scaled sharp to width x height (present/sharp_scale.h)
  int columns = 0, rows = 0;  // the cells it covers
  int left = 0, top = 0;      // its first cell (0-based)

  bool operator==(const PixelGeometry&) const = default;
};

// The terminal: cells and a cell's pixels; the largest image it takes
// (0: no limit known).
struct PixelTerminal {
  int columns = 0, rows = 0;
  int cellWidth = 0, cellHeight = 0;
  int maxWidth = 0, maxHeight = 0;
};

// The largest picture drawn, a side in pixels: the screen at 6x, 3840 x
// 2880, as large as a 5K monitor (5120 x 2880) shows it. A terminal that
// says it has more room is believed only this far, so that what it says
// never decides how much the program allocates, nor how long a frame takes
// to make: a kitty frame of 3840 x 2880 is about 33 MB of RGB to compress,
// which keeps a signal waiting for the frame well under a second; at
// 7680 x 5760 it took 3 s.
inline constexpr int kMaxPictureSide = 4096;

// Fits a `width` x `height` screen, scaled as `scaling` asks; false when the
// terminal's size in pixels is not known (or not plausible) or the picture
// would be smaller than 64 x 48.
bool FitToPixels(int width, int height, const PixelTerminal& terminal, Scaling scaling, PixelGeometry& geometry);

// The picture's colour indices as shown at a whole-number scale or reduced
// (not sharp): `geometry.width` x `geometry.height`, row by row.
void ScalePicture(const Picture& picture, const PixelGeometry& geometry, std::vector<std::uint8_t>& out);

}  // namespace vimba
