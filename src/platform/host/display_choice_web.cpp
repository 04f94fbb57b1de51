// The displays of a web build: the page's canvas, or headless.
#include <unistd.h>

#include "platform/headless/headless_display.h"
#include "platform/host/display_choice.h"
#include "platform/host/seed_note.h"
#include "platform/web/web_display.h"

namespace vimba {

DisplayFactory MakeDisplayFactory(const Options& options) {
  return [options](std::string& reason) -> std::unique_ptr<Display> {
    switch (options.display) {
      case DisplayKind::None:
        NoteSeedAtExit();  // as a native headless run, the seed at the end
        return std::make_unique<HeadlessDisplay>(STDIN_FILENO);
      case DisplayKind::Auto:
      case DisplayKind::Window:
        if (PageScreenAvailable()) return std::make_unique<WebDisplay>(options.fps);
        reason = "no page to draw on (try --display none for a headless run)";
        return nullptr;
      case DisplayKind::Terminal:
        reason = "this build has no terminal display";
        return nullptr;
      case DisplayKind::GivenWindow:
        break;
    }
    reason = "this build cannot draw into an X window";
    return nullptr;
  };
}

}  // namespace vimba
