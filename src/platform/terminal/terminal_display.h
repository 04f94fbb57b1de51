// The terminal display: the demo drawn in the terminal the program runs in.
#pragma once

#include <memory>
#include <string>

#include "platform/graph/display.h"
#include "platform/present/scaling.h"
#include "platform/terminal/graphics_probe.h"

namespace vimba {

// True in a build that has the terminal display (a native one;
// terminal/no_terminal.cpp stands in for it in a web page).
bool TerminalInThisBuild();

// True when standard input and output are a terminal that takes escape
// sequences (TERM is set and not "dumb").
bool TerminalUsable();

// A terminal display paced at `fps` frames per second (0: unpaced), not yet
// open, showing the picture in `graphics` (Auto: the best the terminal has),
// real pixels scaled as `scaling` asks (pixel_fit.h); null with a reason in a
// build without one.
std::unique_ptr<Display> MakeTerminalDisplay(int fps, TerminalGraphics graphics, Scaling scaling,
                                             std::string& reason);

}  // namespace vimba
