// The window's first size on the desktop, and the part of a window of any
// size that is drawn.
#pragma once

#include "platform/present/scaling.h"
#include "platform/present/letterbox.h"

namespace vimba {

// What the command line asked of the window's size; zeros: nothing.
struct WindowSizeChoice {
  int scale = 0;              // --scale N: N times the picture
  int width = 0, height = 0;  // --geometry WxH: exactly this inner size
};

// The frame the window manager puts around a window, in pixels.
struct Decoration {
  int top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

// The window's inner size. --geometry and --scale give what they ask for,
// up to the usable area (the desktop less its panels): a window larger than
// the desktop shows nothing more and costs memory and time for every pixel.
// Otherwise the largest whole-number multiple of the picture that fits the
// usable area together with the decoration (with Scaling::Sharp the largest
// 4:3 size, which the picture fills sharp); when not even the picture itself
// fits, the largest 4:3 size that does (the picture is then shown reduced),
// and never less than a quarter of the picture each way, the window's
// minimum size. A usable area of 0 x 0 is unknown: the size asked for, or
// the picture's.
WindowSize FirstWindowSize(const WindowSizeChoice& choice, int usableW, int usableH,
                           const Decoration& decoration, int pictureW, int pictureH, Scaling scaling);

// The part of a `windowW` x `windowH` window that is drawn: all of it, but
// never more than the screen it is on shows (`screenW` x `screenH`; 0 x 0:
// unknown) nor `largestSide` a side, centred in a window that is larger. A
// window another client grew to 32767 x 32767 then costs no more memory or
// drawing than the screen.
ScreenRect DrawnArea(int windowW, int windowH, int screenW, int screenH, int largestSide);

}  // namespace vimba
