// The terminal display: the demo drawn in the terminal the program runs in.
#pragma once

#include <memory>
#include <string>

#include "platform/graph/display.h"
#include "platform/present/scaling.h"
#include "platform/terminal/graphics_probe.h"

namespace vimba {

// True when standard input and output are a terminal that takes escape
// sequences (TERM is set and not "dumb").
bool TerminalUsable();

// A terminal display paced at `fps` frames per second (0: unpaced), not yet
// open, showing the picture in `graphics` (Auto: the best the terminal has),
// real pixels scaled as `scaling` asks (pixel_fit.h).
std::unique_ptr<Display> MakeTerminalDisplay(int fps, TerminalGraphics graphics = TerminalGraphics::Auto,
                                             Scaling scaling = Scaling::Auto);

}  // namespace vimba
