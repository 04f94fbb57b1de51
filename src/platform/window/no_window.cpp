// The window back-end of a build without SDL2, and of a web page: there is no
// desktop to reach and no X window to draw into.
#include "platform/window/given_window.h"
#include "platform/window/window_display.h"

namespace vimba {

bool WindowInThisBuild() {
  return false;
}

bool GivenWindowInThisBuild() {
  return false;
}

bool DesktopReachable() {
  return false;
}

std::unique_ptr<Display> MakeWindowDisplay(const WindowOptions&, std::string& reason) {
  reason = "this build has no window display";
  return nullptr;
}

std::unique_ptr<Display> MakeGivenWindow(std::uint64_t, int, Scaling, std::string& reason) {
  reason = "this build cannot draw into an X window";
  return nullptr;
}

}  // namespace vimba
