// The terminal display: the demo drawn in the terminal the program runs in.
#pragma once

#include <memory>
#include <string>

#include "platform/graph/display.h"

namespace vimba {

// True when standard input and output are a terminal that takes escape
// sequences (TERM is set and not "dumb").
bool TerminalUsable();

// A terminal display paced at `fps` frames per second (0: unpaced), not yet
// open.
std::unique_ptr<Display> MakeTerminalDisplay(int fps);

}  // namespace vimba
