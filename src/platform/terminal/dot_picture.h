// The screen reduced to the dots of a terminal picture.
//
// Each dot covers a block of screen pixels and shows the colour of the
// brightest pixel in its block, so a single lit pixel (a particle 640 / 80
// times smaller than a cell) still lights its dot instead of being averaged
// into the black around it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph/display.h"

namespace vimba {

// 0xRRGGBB, 8 bits per component.
using Rgb = std::uint32_t;

// The colour of a 6-bit DAC register (0..63 per component) on a 24-bit
// display: the same 8-bit components as the window and the files show.
Rgb RegisterColour(const std::uint8_t* rgb6);

// Fills `dots` with `dotsWide` x `dotsHigh` colours, row by row.
void ReduceToDots(const Picture& picture, int dotsWide, int dotsHigh, std::vector<Rgb>& dots);

}  // namespace vimba
