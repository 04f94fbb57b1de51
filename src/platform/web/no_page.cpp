// The web page's back-end in a native build: there is no page to draw on.
#include "platform/web/web_display.h"

namespace vimba {

bool PageInThisBuild() {
  return false;
}

bool PageScreenAvailable() {
  return false;
}

std::unique_ptr<Display> MakePageDisplay(int, std::string& reason) {
  reason = "this build has no web page to draw on";
  return nullptr;
}

}  // namespace vimba
