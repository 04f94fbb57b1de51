#include "platform/graph/colours.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/terminal/dot_picture.h"
#include "platform/web/rgba_frame.h"

namespace vimba {
namespace {

// Every 6-bit level once in red, green and blue: register v = (v, 63 - v, v / 2).
std::array<std::uint8_t, 768> AllLevels() {
  std::array<std::uint8_t, 768> registers{};
  for (std::size_t v = 0; v < 64; ++v) {
    registers[3 * v] = static_cast<std::uint8_t>(v);
    registers[3 * v + 1] = static_cast<std::uint8_t>(63 - v);
    registers[3 * v + 2] = static_cast<std::uint8_t>(v / 2);
  }
  return registers;
}

TEST(Colours, SixBitLevelsSpreadOverEightBits) {
  struct Case {
    std::uint8_t dac, expected;
  };
  // The ends, and the levels where a rounding formula would differ by one.
  for (Case c : {Case{0, 0}, {1, 4}, {11, 44}, {15, 60}, {16, 65}, {32, 130}, {48, 195},
                 {52, 211}, {62, 251}, {63, 255}}) {
    EXPECT_EQ(ExpandDac(c.dac), c.expected) << int{c.dac};
  }
  EXPECT_EQ(ExpandDac(0x40 | 5), ExpandDac(5)) << "only the DAC's six bits count";
}

// The terminal, the web page and the recordings show the very colours of the
// one conversion, level for level.
TEST(Colours, EveryDisplayShowsTheSameLevels) {
  const auto registers = AllLevels();
  const RgbPalette rgb = RegistersToRgb(registers.data());
  std::vector<std::uint8_t> indices(64);
  for (std::size_t i = 0; i < 64; ++i) indices[i] = static_cast<std::uint8_t>(i);
  Picture picture{64, 1, indices.data(), registers.data()};
  std::vector<std::uint8_t> rgba(64 * 4);
  ExpandToRgba(picture, rgba.data());
  for (std::size_t v = 0; v < 64; ++v) {
    const Rgb8 want = rgb[v];
    EXPECT_EQ(want.red, ExpandDac(static_cast<std::uint8_t>(v)));
    EXPECT_EQ(RegisterColour(&registers[3 * v]),
              static_cast<std::uint32_t>(want.red << 16 | want.green << 8 | want.blue))
        << "terminal, level " << v;
    EXPECT_EQ((std::array{rgba[4 * v], rgba[4 * v + 1], rgba[4 * v + 2]}),
              (std::array{want.red, want.green, want.blue}))
        << "web page, level " << v;
  }
}

}  // namespace
}  // namespace vimba
