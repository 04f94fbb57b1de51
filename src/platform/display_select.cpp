// Chooses the display back-end that the command line asked for.
#include <unistd.h>

#include "platform/graph/display.h"
#include "platform/headless/headless_display.h"
#include "platform/settings.h"
#include "platform/terminal/terminal_display.h"
#include "platform/window/window_display.h"

namespace vimba {

std::unique_ptr<Display> MakeDisplay(std::string& reason) {
  switch (CurrentSettings().display) {
    case DisplayKind::None:
      return std::make_unique<HeadlessDisplay>(STDIN_FILENO, CurrentSettings().frames);
    case DisplayKind::Window:
      return MakeWindowDisplay(reason);
    case DisplayKind::Terminal:
      return MakeTerminalDisplay(reason);
    case DisplayKind::Auto:
      if (DesktopReachable()) return MakeWindowDisplay(reason);
      if (TerminalUsable()) return MakeTerminalDisplay(reason);
      break;
  }
  reason = "no display found: no desktop and no terminal (try --display none for a headless run)";
  return nullptr;
}

}  // namespace vimba
