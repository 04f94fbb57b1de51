// Chooses the display back-end in a web build: the page's canvas, or the
// headless display.
#include <unistd.h>

#include "platform/graph/display.h"
#include "platform/headless/headless_display.h"
#include "platform/settings.h"
#include "platform/web/web_display.h"

namespace vimba {

std::unique_ptr<Display> MakeDisplay(std::string& reason) {
  switch (CurrentSettings().display) {
    case DisplayKind::None:
      return std::make_unique<HeadlessDisplay>(STDIN_FILENO, CurrentSettings().frames);
    case DisplayKind::Auto:
    case DisplayKind::Window:
      if (PageScreenAvailable()) return std::make_unique<WebDisplay>(CurrentSettings().fps);
      reason = "no page to draw on (try --display none for a headless run)";
      return nullptr;
    case DisplayKind::Terminal:
      break;
  }
  reason = "this build has no terminal display";
  return nullptr;
}

}  // namespace vimba
