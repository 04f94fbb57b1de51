// A display that draws into an X11 window another program owns: the window
// a screensaver daemon hands its hacks, the root window, or a settings
// dialog's preview.
//
// Plain Xlib: the window is only drawn on (XPutImage of the letterboxed
// picture, scaled nearest-neighbour or sharp (present/letterbox.h, on the CPU
// with present/sharp_scale.h), or reduced keeping the brightest pixel of each
// block where the window is smaller, in the pixels of its true-colour visual
// of any depth, present/true_colour.h; while the run records, "REC" beside it
// or for a while in its corner, present/status_overlay.h), never configured,
// and no input is selected on it but its size, its exposure and its
// destruction, so every key and click stays with the program that owns it.
// A window that goes away (destroyed, or an X error naming it) ends the
// animation as a close request does, and so does a server that goes away or
// stalls (x_connection.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graph/display.h"
#include "platform/present/scaling.h"

namespace vimba {

// True in a build that can draw into an X window (one with SDL2 and Xlib;
// window/no_window.cpp stands in for it elsewhere).
bool GivenWindowInThisBuild();

// `window`: the X11 window id; 0 means the root window. The picture fills a
// screen there, so Scaling::Auto scales it sharp where whole numbers leave
// much of the window empty. The display is not yet open; null with a reason
// when this build has no X11.
std::unique_ptr<Display> MakeGivenWindow(std::uint64_t window, int fps, Scaling scaling,
                                         std::string& reason);

}  // namespace vimba
