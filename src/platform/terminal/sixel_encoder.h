// A picture of colour indices as one sixel image.
//
// The picture already has 256 colours, so nothing is quantised: colour index
// n is sixel colour register n, defined from the DAC register (6-bit values
// 0..63 as percent 0..100) for the indices the picture uses. Each band of six
// rows is sent colour by colour, each colour's row of sixels run-length
// coded, starting at its first pixel and ending at its last.
#pragma once

#include <cstdint>
#include <string>

namespace vimba {

// A 6-bit DAC value (0..63) as a sixel colour percentage (0..100, rounded).
int DacToPercent(std::uint8_t dac);

// Appends the sixel image (DCS ... ST, with raster attributes for square
// pixels) of `width` x `height` indices, row by row, shown in the colours of
// `registers` (256 triples of 6-bit DAC values).
void EncodeSixel(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
                 std::string& out);

}  // namespace vimba
