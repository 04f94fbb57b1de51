// The terminal back-end of a web page: the page has no terminal to draw in
// or to read keys from.
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keys.h"

namespace vimba {

bool TerminalInThisBuild() {
  return false;
}

bool TerminalUsable() {
  return false;
}

std::unique_ptr<Display> MakeTerminalDisplay(int, TerminalGraphics, Scaling, std::string& reason) {
  reason = "this build has no terminal display";
  return nullptr;
}

std::unique_ptr<KeySource> MakeTerminalKeys() {
  return nullptr;
}

}  // namespace vimba
