#include "platform/graph/colours.h"

namespace vimba {

RgbPalette RegistersToRgb(const std::uint8_t* registers) {
  RgbPalette palette;
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {ExpandDac(registers[3 * i]), ExpandDac(registers[3 * i + 1]),
                  ExpandDac(registers[3 * i + 2])};
  }
  return palette;
}

}  // namespace vimba
