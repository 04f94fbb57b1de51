// The window back-end of a build without SDL2: there is no desktop to reach.
#include "platform/window/window_display.h"

namespace vimba {

bool DesktopReachable() { return false; }

std::unique_ptr<Display> MakeWindowDisplay(const WindowOptions&, std::string& reason) {
  reason = "this build has no window display";
  return nullptr;
}

}  // namespace vimba
