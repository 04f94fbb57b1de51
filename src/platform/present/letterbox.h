// Where the 640 x 480 picture goes in a window of any size.
//
// The VGA mode's pixels are square, so the picture keeps 4:3 exactly. Whole
// screen pixels per VGA pixel whenever at least one fits; below that the
// largest 4:3 rectangle that fits (still sampled nearest-neighbour, so edges
// stay sharp). The rest of the window is a black border.
//
// Sharp scaling fills the largest 4:3 rectangle instead (1024 x 768 on a
// 1366 x 768 screen, where whole numbers give 640 x 480): the picture is
// scaled nearest-neighbour to the next whole multiple at least that large,
// then down to the rectangle with linear filtering, so edges stay crisp and
// no column is visibly wider than its neighbour.
#pragma once

#include "platform/present/scaling.h"

namespace vimba {

struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The picture's place, centred, in an area of `areaW` x `areaH` pixels.
ScreenRect Letterbox(int areaW, int areaH, int pictureW, int pictureH);

// The largest rectangle of the picture's shape (whole steps of its aspect
// ratio, 4 x 3 for 640 x 480), centred in the area.
ScreenRect FilledPlace(int areaW, int areaH, int pictureW, int pictureH);

struct PicturePlace {
  ScreenRect rect;
  bool sharp = false;  // scaled sharp (not by a whole number) into `rect`
};

// Where the picture goes and whether it is scaled sharp. Sharp only where at
// least scale 1 fits (a smaller area shows the picture reduced, as
// Letterbox) and it gives a larger picture than whole numbers: always with
// Scaling::Sharp; by default where whole numbers cover less than 80 % of the
// area's height (a window maximised, resized or fullscreen, a screensaver;
// never a window at the whole-number size it opens at).
PicturePlace PlacePicture(int areaW, int areaH, int pictureW, int pictureH, Scaling scaling);

}  // namespace vimba
