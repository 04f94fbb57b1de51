// The terminal display: the demo drawn in the terminal the program runs in.
#pragma once

#include <memory>
#include <string>

#include "platform/graph/display.h"

namespace vimba {

// True when this build can draw in a terminal and standard output is one.
bool TerminalUsable();

// A terminal display, not yet open; null with a reason when unavailable.
std::unique_ptr<Display> MakeTerminalDisplay(std::string& reason);

}  // namespace vimba
