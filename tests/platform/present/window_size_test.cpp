#include "platform/present/window_size.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

// A desktop's usable area and the frame its window manager draws, and the
// window's first inner size there.
struct FirstSizeCase {
  int usableW, usableH;
  Decoration decoration;
  WindowSize want;
  const char* what;
};

// The window's first inner size for the usable areas of common desktops and
// the frames window managers draw around windows.
TEST(WindowSize, TheLargestWholeScaleThatFitsWithTheDecoration) {
  const FirstSizeCase cases[] = {
      {2560, 1440, {}, {1920, 1440}, "2560 x 1440 without a window manager: 3x"},
      {2560, 1440, {20, 1, 5, 1}, {1280, 960}, "2560 x 1440, openbox's title bar: 3x would run off"},
      {2560, 1400, {}, {1280, 960}, "2560 x 1440 less a 40-line panel"},
      {1280, 1024, {}, {1280, 960}, "1280 x 1024 bare: 2x fits exactly"},
      {1280, 1024, {20, 1, 5, 1}, {640, 480}, "1280 x 1024 with borders: 2x is 2 px too wide"},
      {1920, 1053, {37, 0, 0, 0}, {1280, 960}, "a GNOME desktop with a header bar"},
      {3840, 2112, {30, 4, 4, 4}, {2560, 1920}, "3840 x 2160 less a panel: 4x"},
      {1366, 736, {24, 2, 2, 2}, {640, 480}, "a small laptop: 1x"},
      {800, 480, {24, 0, 0, 0}, {608, 456}, "smaller than the picture: the largest 4:3 that fits"},
      {100, 80, {20, 0, 0, 0}, {160, 120}, "tiny: the window's minimum, a quarter each way"},
  };
  for (const FirstSizeCase& c : cases) {
    EXPECT_EQ(FirstWindowSize({}, c.usableW, c.usableH, c.decoration, 640, 480, Scaling::Auto), c.want) << c.what;
    EXPECT_EQ(FirstWindowSize({}, c.usableW, c.usableH, c.decoration, 640, 480, Scaling::Integer), c.want) << c.what;
  }
}

// --scaling sharp opens the window at the largest 4:3 size that fits with
// the decoration, which the picture fills sharp.
TEST(WindowSize, SharpScalingOpensAtTheLargest4To3Size) {
  const FirstSizeCase cases[] = {
      {1366, 768, {20, 1, 5, 1}, {988, 741}, "a laptop with openbox's title bar"},
      {1280, 1024, {}, {1280, 960}, "1280 x 1024 bare: as whole numbers"},
      {3840, 2112, {30, 4, 4, 4}, {2768, 2076}, "3840 x 2160 less a panel"},
      {800, 480, {24, 0, 0, 0}, {608, 456}, "smaller than the picture: as always"},
  };
  for (const FirstSizeCase& c : cases) {
    EXPECT_EQ(FirstWindowSize({}, c.usableW, c.usableH, c.decoration, 640, 480, Scaling::Sharp), c.want) << c.what;
  }
}

// What the command line asks for is what the window gets, up to the usable
// area of the desktop: no larger window shows more.
TEST(WindowSize, ScaleAndGeometryAreTakenAsAskedUpToTheDesktop) {
  const Decoration frame{20, 1, 5, 1};
  struct Case {
    WindowSizeChoice choice;
    int usableW, usableH;
    WindowSize want;
    const char* what;
  };
  const Case cases[] = {
      {{.scale = 1}, 2560, 1440, {640, 480}, "--scale 1"},
      {{.scale = 3}, 2560, 1440, {1920, 1440}, "--scale 3 that just fits"},
      {{.scale = 3}, 1280, 1024, {1280, 1024}, "--scale 3 past a 1280 x 1024 desktop"},
      {{.scale = 16}, 3840, 2112, {3840, 2112}, "--scale 16 past a 4K desktop"},
      {{.width = 1000, .height = 700}, 2560, 1440, {1000, 700}, "--geometry 1000x700"},
      {{.width = 320, .height = 200}, 2560, 1440, {320, 200}, "--geometry smaller than the picture"},
      {{.width = 16384, .height = 16384}, 1280, 1024, {1280, 1024}, "--geometry 16384x16384"},
      {{.width = 16384, .height = 300}, 1280, 1024, {1280, 300}, "--geometry too wide only"},
      {{.width = 16384, .height = 16384}, 0, 0, {16384, 16384}, "a desktop of unknown size"},
  };
  for (const Case& c : cases) {
    for (Scaling scaling : {Scaling::Auto, Scaling::Sharp}) {
      EXPECT_EQ(FirstWindowSize(c.choice, c.usableW, c.usableH, frame, 640, 480, scaling), c.want) << c.what;
    }
  }
  EXPECT_EQ(FirstWindowSize({}, 0, 0, frame, 640, 480, Scaling::Sharp), (WindowSize{640, 480}))
      << "unknown desktop, nothing asked: the picture's size";
}

// The part of a window that is drawn: the window, up to the screen and the
// largest side, centred in a window made larger.
TEST(WindowSize, TheDrawnAreaIsTheWindowUpToTheScreenCentred) {
  struct Case {
    int windowW, windowH, screenW, screenH;
    ScreenRect want;
    const char* what;
  };
  const Case cases[] = {
      {1280, 960, 1920, 1080, {0, 0, 1280, 960}, "a window on the screen: all of it"},
      {1920, 1080, 1920, 1080, {0, 0, 1920, 1080}, "fullscreen: all of it"},
      {32767, 32767, 1280, 1024, {15743, 15871, 1280, 1024}, "grown to X's largest: the screen, centred"},
      {8192, 600, 1280, 1024, {3456, 0, 1280, 600}, "too wide only"},
      {32767, 32767, 7680, 4320, {14335, 14335, 4096, 4096}, "an 8K screen: the largest side"},
      {32767, 32767, 0, 0, {14335, 14335, 4096, 4096}, "a screen of unknown size: the largest side"},
      {1281, 1025, 1280, 1024, {0, 0, 1280, 1024}, "one pixel more: the odd one on the right and below"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawnArea(c.windowW, c.windowH, c.screenW, c.screenH, 4096), c.want) << c.what;
  }
}

}  // namespace
}  // namespace vimba
