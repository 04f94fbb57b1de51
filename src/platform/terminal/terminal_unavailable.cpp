// Builds without a terminal back-end.
#include "platform/terminal/terminal_display.h"

namespace vimba {

bool TerminalUsable() { return false; }

std::unique_ptr<Display> MakeTerminalDisplay(std::string& reason) {
  reason = "this build has no terminal display";
  return nullptr;
}

}  // namespace vimba
