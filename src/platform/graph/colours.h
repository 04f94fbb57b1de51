// The colour registers as 8-bit RGB: the one conversion that every display
// and every output file uses, so all of them show the same colours.
#pragma once

#include <array>
#include <cstdint>

namespace vimba {

// A 6-bit DAC value (0..63) as an 8-bit colour component, (v << 2) | (v >> 4):
// 0 stays 0, 63 becomes 255, and the steps are as even as 8 bits allow.
constexpr std::uint8_t ExpandDac(std::uint8_t v) {
  const auto six = static_cast<std::uint8_t>(v & 0x3F);
  return static_cast<std::uint8_t>((six << 2) | (six >> 4));
}

struct Rgb8 {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

using RgbPalette = std::array<Rgb8, 256>;

// `registers`: 256 triples red, green, blue of 6-bit DAC values.
RgbPalette RegistersToRgb(const std::uint8_t* registers);

}  // namespace vimba
