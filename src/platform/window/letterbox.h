// Where the 640 x 480 picture goes in a window of any size.
//
// The VGA mode's pixels are square, so the picture keeps 4:3 exactly. Whole
// screen pixels per VGA pixel whenever at least one fits; below that the
// largest 4:3 rectangle that fits (still sampled nearest-neighbour, so edges
// stay sharp). The rest of the window is a black border.
#pragma once

namespace vimba {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The picture's place, centred, in an area of `areaW` x `areaH` pixels.
ScreenRect Letterbox(int areaW, int areaH, int pictureW, int pictureH);

}  // namespace vimba
