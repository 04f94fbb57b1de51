#include "platform/graph/brightest.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A single pixel keeps its index in its block, on a 64 x 48 grid where a
// block is 10 x 10 pixels; the blocks around it stay index 0.
TEST(Brightest, ASinglePixelSurvivesInItsBlock) {
  Screen s;
  s.SetRegister(9, 40, 40, 40);
  for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {325, 247}, {9, 10}}) {
    Screen one = s;
    one.Plot(x, y, 9);
    std::vector<std::uint8_t> out;
    ReduceToBrightest(one.View(), 64, 48, out);
    ASSERT_EQ(out.size(), 64u * 48u);
    for (std::size_t i = 0; i < out.size(); ++i) {
      bool block = i == static_cast<std::size_t>(y / 10) * 64 + static_cast<std::size_t>(x / 10);
      EXPECT_EQ(out[i], block ? 9 : 0) << x << "," << y << " at " << i;
    }
  }
}

// What counts is the colour the register holds now, not the index: the
// brightest register in the block wins, whatever the number of darker pixels.
TEST(Brightest, TheBrightestRegisterOfABlockWins) {
  Screen s;
  s.SetRegister(2, 63, 63, 63);  // index 2 white
  s.SetRegister(200, 10, 0, 0);  // index 200 dark red
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) s.Plot(x, y, 200);
  }
  s.Plot(7, 3, 2);
  std::vector<std::uint8_t> out;
  ReduceToBrightest(s.View(), 64, 48, out);
  EXPECT_EQ(out[0], 2);

  s.SetRegister(2, 0, 0, 0);  // the register fades to black: the red shows
  ReduceToBrightest(s.View(), 64, 48, out);
  EXPECT_EQ(out[0], 200);
}

// Sizes that do not divide the screen evenly (a terminal's dots, a window of
// 397 x 298) still count every pixel in one block; the full size is the
// screen itself.
TEST(Brightest, UnevenAndFullSizesCoverTheWholeScreen) {
  Screen s;
  s.SetRegister(5, 63, 0, 0);
  s.Plot(639, 479, 5);
  s.Plot(0, 0, 5);
  s.Plot(320, 240, 5);
  for (auto [wide, high] : {std::pair{44, 33}, {397, 298}, {1, 1}}) {
    std::vector<std::uint8_t> out;
    ReduceToBrightest(s.View(), wide, high, out);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(wide * high));
    EXPECT_EQ(out.front(), 5) << wide;
    EXPECT_EQ(out.back(), 5) << wide;
    EXPECT_EQ(std::count(out.begin(), out.end(), 5), wide == 1 ? 1 : 3) << wide;
  }
  std::vector<std::uint8_t> full;
  ReduceToBrightest(s.View(), 640, 480, full);
  EXPECT_EQ(full, s.indices);
}

}  // namespace
}  // namespace vimba
