// The desktop window display.
#pragma once

#include <memory>
#include <string>

#include "platform/graph/display.h"
#include "platform/present/scaling.h"
#include "platform/present/window_size.h"

namespace vimba {

struct WindowOptions {
  int fps = 60;             // frames per second from the program's clock; 0: unpaced
  bool fullscreen = false;  // start in desktop fullscreen
  WindowSizeChoice size;    // --scale, --geometry
  Scaling scaling = Scaling::Auto;  // --scaling
};

// True in a build that has the window (one with SDL2; window/no_window.cpp
// stands in for it elsewhere).
bool WindowInThisBuild();

// True when a desktop display (X11 or Wayland) can be reached.
bool DesktopReachable();

// A window display, not yet open; null with a reason when this build or this
// machine has none.
std::unique_ptr<Display> MakeWindowDisplay(const WindowOptions& options, std::string& reason);

}  // namespace vimba
