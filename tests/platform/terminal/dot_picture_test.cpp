#include "platform/terminal/dot_picture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vimba {
namespace {

// A 640 x 480 screen, all index 0 (register 0 black), and its registers.
struct Screen {
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(640 * 480, 0);
  std::array<std::uint8_t, 768> registers{};

  void Plot(int x, int y, std::uint8_t index) { indices[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] = index; }
  void SetRegister(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    registers[3 * static_cast<std::size_t>(i)] = r;
    registers[3 * static_cast<std::size_t>(i) + 1] = g;
    registers[3 * static_cast<std::size_t>(i) + 2] = b;
  }
  Picture View() const { return {640, 480, indices.data(), registers.data()}; }
};

TEST(DotPicture, RegisterColoursSpanTheFullRange) {
  const std::uint8_t black[3] = {0, 0, 0}, white[3] = {63, 63, 63}, mixed[3] = {63, 32, 1};
  EXPECT_EQ(RegisterColour(black), 0x000000u);
  EXPECT_EQ(RegisterColour(white), 0xFFFFFFu);
  EXPECT_EQ(RegisterColour(mixed), 0xFF8204u);
}

// A single pixel lights its dot, on a 64 x 48 grid where a dot covers 10 x 10
// pixels; the dots around it stay black.
TEST(DotPicture, ASinglePixelLightsItsDot) {
  Screen s;
  s.SetRegister(9, 40, 40, 40);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {325, 247}, {9, 10}}) {
    Screen one = s;
    one.Plot(x, y, 9);
    std::vector<Rgb> dots;
    ReduceToDots(one.View(), 64, 48, dots);
    ASSERT_EQ(dots.size(), 64u * 48u);
    int lit = 0;
    for (std::size_t i = 0; i < dots.size(); ++i) {
      if (dots[i] != 0) {
        ++lit;
        EXPECT_EQ(i, static_cast<std::size_t>((y / 10) * 64 + x / 10)) << x << "," << y;
        EXPECT_EQ(dots[i], 0xA2A2A2u);
      }
    }
    EXPECT_EQ(lit, 1) << x << "," << y;
  }
}

// What counts is the colour the register holds now, not the index: the
// brightest register in the block wins, whatever the number of darker pixels.
TEST(DotPicture, TheBrightestPixelOfABlockWins) {
  Screen s;
  s.SetRegister(2, 63, 63, 63);  // index 2 white
  s.SetRegister(200, 10, 0, 0);  // index 200 dark red
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) s.Plot(x, y, 200);
  }
  s.Plot(7, 3, 2);
  std::vector<Rgb> dots;
  ReduceToDots(s.View(), 64, 48, dots);
  EXPECT_EQ(dots[0], 0xFFFFFFu);

  s.SetRegister(2, 0, 0, 0);  // the register fades to black: the red shows
  ReduceToDots(s.View(), 64, 48, dots);
  EXPECT_EQ(dots[0], 0x280000u);
}

// Grids that do not divide the screen evenly still cover every pixel once.
TEST(DotPicture, UnevenGridsCoverTheWholeScreen) {
  Screen s;
  s.SetRegister(5, 63, 0, 0);
  s.Plot(639, 479, 5);
  s.Plot(0, 0, 5);
  std::vector<Rgb> dots;
  ReduceToDots(s.View(), 44, 33, dots);
  EXPECT_EQ(dots.front(), 0xFF0000u);
  EXPECT_EQ(dots.back(), 0xFF0000u);
}

}  // namespace
}  // namespace vimba
