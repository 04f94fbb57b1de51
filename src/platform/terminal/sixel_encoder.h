// A picture of colour indices as one sixel image.
//
// The picture already has 256 colours, so nothing is quantised; the image is
// written by the colour each pixel shows, not by its index. Sixel colour 0
// is the colour of index 0, the screen's background (black), and is the
// image's background: the terminal starts the whole raster in it
// (background select 0), so pixels that show it cost nothing. Every other
// colour shown (6-bit DAC values 0..63 as percent 0..100) is one sixel
// colour, however many indices show it. Each band of six rows is sent colour
// by colour, each colour's row of sixels run-length coded, starting at its
// first pixel and ending at its last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vimba {

// A 6-bit DAC value (0..63) as a sixel colour percentage (0..100, rounded).
int DacToPercent(std::uint8_t dac);

class SixelEncoder {
 public:
  // Appends the sixel image (DCS ... ST, with raster attributes for square
  // pixels) of `width` x `height` indices, row by row, shown in the colours
  // of `registers` (256 triples of 6-bit DAC values). Buffers are kept
  // between calls, so a picture of the same size allocates nothing.
  void Encode(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
              std::string& out);

 private:
  std::array<std::vector<int>, 256> columns_;  // per colour: the band's columns where it appears
  std::vector<std::uint8_t> bits_;             // per colour and column: its six bits in the band
  std::vector<std::uint8_t> present_;          // the band's colours, in order of appearance
  std::string bands_;                          // the sixel data, before the colours are defined
};

}  // namespace vimba
