// Where the desktop window's renderer draws.
//
// The window manager, or any other client, may make the window any size X
// allows, up to 32767 x 32767. A GL renderer's back buffer is the whole
// window, and Mesa's software rasteriser copies all of it to the server at
// each present: 4 GB a frame at 32767 x 32767, which ends in an assertion
// inside libxcb (SIGABRT) and, at 8192 x 8192, takes most of a second a
// frame. So on X11 the renderer draws into a child window of the desktop
// window that is never larger than the monitor the window is on (nor
// kLargestDrawnSide a side), centred in it (present/window_size.h,
// DrawnArea); the desktop window's own background, black, fills the rest,
// painted by the server. The child selects only its exposure: keys, clicks
// and the close button reach the desktop window as before. Off X11 (Wayland)
// the renderer draws into the window itself.
#pragma once

#include <SDL.h>

#include "platform/window/x_connection.h"

namespace vimba {

// The largest side the desktop window draws (and the render target for
// sharp scaling, up to 7 times the picture, stays within what graphics
// cards take).
constexpr int kLargestDrawnSide = 4096;

struct Canvas {
  SDL_Window* frame = nullptr;  // the desktop window: title, keys, size
  SDL_Window* drawn = nullptr;  // what the renderer draws into: the child, or `frame`
  unsigned long child = 0;      // the child's X window; 0: none (drawn == frame)
  _XDisplay* x = nullptr;       // SDL's X connection; null off X11
  int childX = 0, childY = 0, childW = 0, childH = 0;
};

// Makes the canvas for `window`, drawn through SDL's X connection `x` (null
// off X11). Where no child can be made, the renderer draws into `window`.
// `window` was made with SDL_WINDOW_OPENGL where the renderer is to use GL:
// the child shares its visual.
Canvas MakeCanvas(SDL_Window* window, _XDisplay* x);

// After the desktop window changed size or went to another monitor, the
// child takes its new place; nothing when nothing changed.
void FollowFrame(Canvas& canvas);

// SDL forgets the child (the X server destroys it with the desktop window).
// Before the desktop window is destroyed and after its renderer is.
void DestroyCanvas(Canvas& canvas);

}  // namespace vimba
