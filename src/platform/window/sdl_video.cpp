#include "platform/window/sdl_video.h"

#include <SDL.h>

#include <cstdlib>

namespace vimba {

namespace {

bool started = false;

}  // namespace

bool StartVideo(std::string& reason) {
  if (started) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "vimba");
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return started = true;
    reason = std::string("SDL video driver '") + chosen + "' failed: " + SDL_GetError();
    return false;
  }
  std::string failures;
  for (const char* driver : {"x11", "wayland"}) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return started = true;
    failures += std::string(failures.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
  }
  reason = "no desktop display found (" + failures + ")";
  return false;
}

void StopVideo() {
  if (!started) return;
  SDL_Quit();
  started = false;
}

}  // namespace vimba
