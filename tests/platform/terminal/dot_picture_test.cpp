#include "platform/terminal/dot_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vimba {
namespace {

TEST(DotPicture, RegisterColoursSpanTheFullRange) {
  const std::uint8_t black[3] = {0, 0, 0}, white[3] = {63, 63, 63}, mixed[3] = {63, 32, 1};
  EXPECT_EQ(RegisterColour(black), 0x000000u);
  EXPECT_EQ(RegisterColour(white), 0xFFFFFFu);
  EXPECT_EQ(RegisterColour(mixed), 0xFF8204u);
}

// A lit pixel lights its dot in the colour its register holds, named as the
// terminal's colour mode names it; the other dots are that mode's black.
TEST(DotPicture, ALitPixelLightsItsDotInTheModesColour) {
  std::vector<std::uint8_t> indices(640 * 480, 0);
  std::array<std::uint8_t, 768> registers{};
  registers[27] = 63, registers[28] = 32, registers[29] = 1;  // index 9: orange
  indices[static_cast<std::size_t>(247) * 640 + 325] = 9;
  const Picture picture{640, 480, indices.data(), registers.data()};
  for (ColourMode mode : {ColourMode::TrueColour, ColourMode::Palette256, ColourMode::Colours16}) {
    std::vector<DotColour> dots;
    ReduceToDots(picture, 64, 48, mode, dots);
    ASSERT_EQ(dots.size(), 64u * 48u);
    for (std::size_t i = 0; i < dots.size(); ++i) {
      DotColour want = i == 24 * 64 + 32 ? ColourCode(mode, 0xFF8204) : BlackCode(mode);
      ASSERT_EQ(dots[i], want) << static_cast<int>(mode) << " dot " << i;
    }
  }
}

}  // namespace
}  // namespace vimba
