#include "platform/terminal/pixel_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace vimba {

// Shown in a failed comparison.
void PrintTo(const PixelGeometry& g, std::ostream* out) {
  *out << "{" << g.width << " x " << g.height << ", scale " << g.scale << ", " << g.columns << " x "
       << g.rows << " cells from " << g.left << ", " << g.top << "}";
}

namespace {

TEST(PixelFit, WholeScaleCentredOrASharpFit) {
  struct Case {
    const char* what;
    PixelTerminal terminal;
    PixelGeometry expected;
  };
  const Case cases[] = {
      {"exactly 1x: 80 x 30 cells of 8 x 16", {80, 30, 8, 16}, {640, 480, 1, 80, 30, 0, 0}},
      {"1x with room: centred on the cells", {120, 40, 9, 17}, {640, 480, 1, 72, 29, 24, 5}},
      {"2x", {200, 60, 8, 16}, {1280, 960, 2, 160, 60, 20, 0}},
      {"2x fits, but the terminal takes images up to 1000 x 1000", {200, 60, 8, 16, 1000, 1000},
       {640, 480, 1, 80, 30, 60, 15}},
      {"smaller: the largest 4:3 that fits", {80, 24, 6, 13}, {416, 312, 0, 70, 24, 5, 0}},
      {"narrow: the width limits", {50, 60, 8, 16}, {400, 300, 0, 50, 19, 0, 20}},
  };
  for (const Case& c : cases) {
    PixelGeometry g;
    ASSERT_TRUE(FitToPixels(640, 480, c.terminal, g)) << c.what;
    EXPECT_EQ(g, c.expected) << c.what;
  }
  PixelGeometry g;
  EXPECT_FALSE(FitToPixels(640, 480, {80, 24, 0, 0}, g)) << "cell size not known";
  EXPECT_FALSE(FitToPixels(640, 480, {7, 4, 8, 16}, g)) << "too small";
}

// What a terminal says about its size is untrusted: a cell no terminal has
// is refused, and no window makes the picture larger than 4096 pixels a side.
TEST(PixelFit, TheTerminalsWordIsBounded) {
  PixelGeometry g;
  EXPECT_FALSE(FitToPixels(640, 480, {30000, 100, 99999, 99999}, g)) << "a cell of 99999 pixels";
  EXPECT_FALSE(FitToPixels(640, 480, {160, 40, 8, -16}, g)) << "a negative cell";
  ASSERT_TRUE(FitToPixels(640, 480, {65535, 65535, 512, 512}, g));
  EXPECT_EQ(g.scale, 6);
  EXPECT_EQ(g.width, 3840);
  EXPECT_EQ(g.height, 2880);
  EXPECT_EQ(g.columns, 8);
  EXPECT_LE(g.left + g.columns, 65535);
  ASSERT_TRUE(FitToPixels(640, 480, {255, 200, 257, 327, 999999, 999999}, g)) << "limits larger than the screen";
  EXPECT_EQ(g.width, 3840);
}

TEST(PixelFit, ScalesByRepeatingPixelsOrKeepsTheBrightest) {
  const std::uint8_t indices[] = {1, 2, 3, 4, 5, 6};  // 3 x 2
  std::vector<std::uint8_t> regs(768, 0);
  regs[3 * 5] = 63;  // index 5 is the brightest
  Picture picture{3, 2, indices, regs.data()};
  std::vector<std::uint8_t> out;
  ScalePicture(picture, {6, 4, 2}, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3,  //
                                            4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6}));
  ScalePicture(picture, {1, 1, 0}, out);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{5}));
}

}  // namespace
}  // namespace vimba
