#include "platform/window/sdl_video.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/process/quoted.h"
#include "platform/window/x_connection.h"

// SDL's window-system header last: it brings Xlib and its macros.
#include <SDL_syswm.h>

namespace vimba {

namespace {

bool started = false;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether the session names a server for the driver at all. Asking a driver
// without one only fails (and libwayland complains on standard error).
bool SessionHas(std::string_view driver) {
  if (driver == "x11") return Set("DISPLAY");
  if (Set("WAYLAND_DISPLAY")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return runtime && *runtime && access((std::string(runtime) + "/wayland-0").c_str(), F_OK) == 0;
}

}  // namespace

bool StartVideo(std::string& reason) {
  if (started) return true;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "vimba");
  // SDL opens its X connection here; until its window exists and the
  // connection is watched, a server that goes away or stalls ends the run
  // cleanly.
  GuardXConnections();
  XServerCall call;
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (chosen && *chosen) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return started = true;
    reason = "SDL video driver " + Quoted(chosen) + " failed: " + SDL_GetError();
    return false;
  }
  std::string failures;
  for (const char* driver : {"x11", "wayland"}) {
    if (!SessionHas(driver)) continue;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return started = true;
    const char* server = std::getenv(std::string_view(driver) == "x11" ? "DISPLAY" : "WAYLAND_DISPLAY");
    failures += std::string(failures.empty() ? "" : "; ") + driver +
                (server && *server ? " " + Quoted(server) : std::string()) + ": " + SDL_GetError();
  }
  reason = failures.empty() ? "no desktop display found (neither DISPLAY nor WAYLAND_DISPLAY is set)"
                            : "no desktop display found (" + failures + ")";
  return false;
}

void StopVideo() {
  if (!started) return;
  SDL_Quit();
  started = false;
}

_XDisplay* XConnectionOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace vimba
