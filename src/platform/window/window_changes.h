// What happens to the window from outside the program, and what it asks of
// it: desktop fullscreen, the one kind the window uses (the monitor keeps
// its mode, the picture is letterboxed in it, the mouse cursor hides), and
// the events after which the window's contents are drawn again.
#pragma once

#include <SDL.h>

namespace vimba {

// Turns `window` fullscreen (`on`) or back into a window; false when the
// window system refused, and nothing changed.
bool SetDesktopFullscreen(SDL_Window* window, bool on);

// Fullscreen on when it is off, off when it is on.
void ToggleDesktopFullscreen(SDL_Window* window);

// True for the window events after which its contents are drawn again: it
// was uncovered, or its size changed (maximised, restored, resized by the
// user or the window manager, fullscreen on or off).
bool ChangesWhatIsShown(Uint8 windowEvent);

}  // namespace vimba
