#include "platform/terminal/dot_picture.h"

#include <array>

#include "platform/graph/brightest.h"
#include "platform/graph/colours.h"

namespace vimba {

std::uint32_t RegisterColour(const std::uint8_t* rgb6) {
  return static_cast<std::uint32_t>(ExpandDac(rgb6[0]) << 16 | ExpandDac(rgb6[1]) << 8 | ExpandDac(rgb6[2]));
}

void ReduceToDots(const Picture& picture, int dotsWide, int dotsHigh, ColourMode mode,
                  std::vector<DotColour>& dots) {
  // Each register's colour in the mode, once per frame rather than per dot.
  std::array<DotColour, 256> codes{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    codes[i] = ColourCode(mode, RegisterColour(picture.registers + 3 * i));
  }
  std::vector<std::uint8_t> indices;
  ReduceToBrightest(picture, dotsWide, dotsHigh, indices);
  dots.resize(indices.size());
  for (std::size_t d = 0; d < indices.size(); ++d) dots[d] = codes[indices[d]];
}

}  // namespace vimba
