// The screen reduced to the dots of a terminal picture.
//
// Each dot covers a block of screen pixels and shows the colour of the
// brightest pixel in its block (graph/brightest.h), so a single lit pixel (a
// particle 640 / 80 times smaller than a cell) still lights its dot instead
// of being averaged into the black around it. The colour is then named as
// the terminal's colour mode names it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph/display.h"
#include "platform/terminal/colour_mode.h"

namespace vimba {

// A dot's colour as the colour mode names it (ColourCode): 0xRRGGBB in
// 24-bit colour, a palette number otherwise.
using DotColour = std::uint32_t;

// The colour of a 6-bit DAC register (0..63 per component) on a 24-bit
// display, 0xRRGGBB: the same 8-bit components as the window and the files show.
std::uint32_t RegisterColour(const std::uint8_t* rgb6);

// Fills `dots` with `dotsWide` x `dotsHigh` colours, row by row.
void ReduceToDots(const Picture& picture, int dotsWide, int dotsHigh, ColourMode mode,
                  std::vector<DotColour>& dots);

}  // namespace vimba
