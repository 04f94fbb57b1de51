#include "platform/window/canvas.h"

#include "platform/present/window_size.h"

// SDL's window-system header last: it brings Xlib and its macros.
#include <SDL_syswm.h>

namespace vimba {

namespace {

// The X window SDL made for `window`; 0 off X11.
Window XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

// Pixel 0 is black in every true-colour visual, the GL visual SDL chose
// among them.
constexpr unsigned long kBlack = 0;

}  // namespace

Canvas MakeCanvas(SDL_Window* window, _XDisplay* x) {
  Canvas canvas{window, window, 0, x};
  const Window frame = x ? XWindowOf(window) : 0;
  if (frame == 0) return canvas;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = kBlack;
  attributes.event_mask = ExposureMask;  // keys and clicks go on to the desktop window
  const Window child =
      XCreateWindow(x, frame, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                    CopyFromParent, InputOutput, nullptr, CWBackPixel | CWEventMask, &attributes);
  if (child == 0) return canvas;
  XSetWindowBackground(x, frame, kBlack);
  XMapWindow(x, child);
  // The child takes the desktop window's visual, which SDL chose for GL when
  // the window was made for it.
  const bool gl = (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0;
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, gl ? "1" : "0");
  // SDL takes the X window's id in a pointer.
  SDL_Window* drawn = SDL_CreateWindowFrom(
      reinterpret_cast<const void*>(child));  // NOLINT(performance-no-int-to-ptr)
  if (!drawn) {
    XDestroyWindow(x, child);
    return canvas;
  }
  canvas.drawn = drawn;
  canvas.child = child;
  canvas.childW = w;
  canvas.childH = h;
  FollowFrame(canvas);
  return canvas;
}

void FollowFrame(Canvas& canvas) {
  if (canvas.child == 0) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(canvas.frame, &w, &h);
  SDL_Rect screen{};
  const int display = SDL_GetWindowDisplayIndex(canvas.frame);
  if (display < 0 || SDL_GetDisplayBounds(display, &screen) != 0) screen = {};
  const ScreenRect area = DrawnArea(w, h, screen.w, screen.h, kLargestDrawnSide);
  if (area.w <= 0 || area.h <= 0) return;
  if (area.w != canvas.childW || area.h != canvas.childH) {
    // SDL resizes the child and tells the renderer its new size.
    SDL_SetWindowSize(canvas.drawn, area.w, area.h);
    canvas.childW = area.w;
    canvas.childH = area.h;
    canvas.childX = -1;  // SDL may have moved it
  }
  if (area.x != canvas.childX || area.y != canvas.childY) {
    XMoveWindow(canvas.x, canvas.child, area.x, area.y);
    canvas.childX = area.x;
    canvas.childY = area.y;
  }
}

void DestroyCanvas(Canvas& canvas) {
  if (canvas.child != 0) SDL_DestroyWindow(canvas.drawn);
  canvas = {};
}

}  // namespace vimba
