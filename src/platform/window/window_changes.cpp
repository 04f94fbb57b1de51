#include "platform/window/window_changes.h"

namespace vimba {

bool SetDesktopFullscreen(SDL_Window* window, bool on) {
  if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
  SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  return true;
}

void ToggleDesktopFullscreen(SDL_Window* window) {
  SetDesktopFullscreen(window, (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0);
}

// SIZE_CHANGED comes with every change of size, RESIZED only with one from
// outside; MAXIMIZED and RESTORED are taken too, for window managers that
// say them before the new size.
bool ChangesWhatIsShown(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
      return true;
    default:
      return false;
  }
}

}  // namespace vimba
