// The terminal display: the demo drawn in the terminal the program runs in.
#pragma once

#include <memory>
#include <string>

#include "platform/graph/display.h"

namespace vimba {

// True when standard input and output are a terminal that takes escape
// sequences (TERM is set and not "dumb").
bool TerminalUsable();

// A terminal display, not yet open; null with a reason when unavailable.
std::unique_ptr<Display> MakeTerminalDisplay(std::string& reason);

}  // namespace vimba
