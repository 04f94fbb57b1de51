#include "platform/web/rgba_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vimba {
namespace {

TEST(RgbaFrame, EachPixelShowsItsRegisterWidenedToEightBits) {
  std::array<std::uint8_t, 768> registers{};
  auto set = [&](int reg, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    registers[reg * 3] = r;
    registers[reg * 3 + 1] = g;
    registers[reg * 3 + 2] = b;
  };
  set(0, 0, 0, 0);
  set(5, 63, 32, 1);
  set(255, 1, 2, 62);
  const std::uint8_t indices[] = {0, 5, 255, 5, 0, 0};
  Picture picture{3, 2, indices, registers.data()};
  std::vector<std::uint8_t> rgba(3 * 2 * 4, 0xEE);
  ExpandToRgba(picture, rgba.data());
  const std::vector<std::uint8_t> expected = {
      0, 0, 0, 255, 255, 130, 4, 255, 4, 8, 251, 255, 255, 130, 4, 255, 0, 0, 0, 255, 0, 0, 0, 255,
  };
  EXPECT_EQ(rgba, expected);
}

TEST(RgbaFrame, TextModePixelsBecomeRgbaBytesInPlace) {
  std::vector<std::uint32_t> pixels = {0xFF123456u, 0x80ABCDEFu, 0xFF000000u};
  ArgbToRgbaInPlace(pixels.data(), pixels.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.data());
  const std::vector<std::uint8_t> expected = {0x12, 0x34, 0x56, 0xFF, 0xAB, 0xCD, 0xEF, 0x80, 0, 0, 0, 0xFF};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 12), expected);
}

}  // namespace
}  // namespace vimba
