// The window back-end's entry points: is a desktop there, and the display.
#include "platform/window/window_display.h"

#include "platform/window/sdl_video.h"
#include "platform/window/sdl_window.h"

namespace vimba {

bool WindowInThisBuild() { return true; }

bool DesktopReachable() {
  std::string ignored;
  return StartVideo(ignored);
}

std::unique_ptr<Display> MakeWindowDisplay(const WindowOptions& options, std::string&) {
  return std::make_unique<SdlWindow>(options.fps, options.fullscreen, options.size, options.scaling);
}

}  // namespace vimba
