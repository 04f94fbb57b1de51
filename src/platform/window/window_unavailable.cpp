// Builds without a window back-end (no SDL2 at build time).
#include "platform/window/window_display.h"

namespace vimba {

bool DesktopReachable() { return false; }

std::unique_ptr<Display> MakeWindowDisplay(std::string& reason) {
  reason = "this build has no window display";
  return nullptr;
}

}  // namespace vimba
