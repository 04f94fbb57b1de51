#include "platform/terminal/pixel_fit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace vimba {

// Shown in a failed comparison.
void PrintTo(const PixelGeometry& g, std::ostream* out) {
  *out << "{" << g.width << " x " << g.height << ", scale " << g.scale << (g.sharp ? ", sharp" : "") << ", "
       << g.columns << " x " << g.rows << " cells from " << g.left << ", " << g.top << "}";
}

namespace {

// The window's rule (present/letterbox.h): whole numbers where they fill 80 %
// of the height, else sharp to the largest 4:3 size, within the terminal's
// pixels and the largest image it takes; reduced below the screen's size.
TEST(PixelFit, WholeScaleCentredSharpOrReduced) {
  struct Case {
    const char* what;
    PixelTerminal terminal;
    Scaling scaling;
    PixelGeometry expected;
  };
  const Case cases[] = {
      {"exactly 1x: 80 x 30 cells of 8 x 16", {80, 30, 8, 16}, Scaling::Auto, {640, 480, 1, false, 80, 30, 0, 0}},
      {"1x fills 87 %: whole, centred on the cells", {80, 32, 9, 17}, Scaling::Auto,
       {640, 480, 1, false, 72, 29, 4, 1}},
      {"1x fills 71 %: sharp to the largest 4:3 size", {120, 40, 9, 17}, Scaling::Auto,
       {904, 678, 0, true, 101, 40, 9, 0}},
      {"the same asked for whole numbers", {120, 40, 9, 17}, Scaling::Integer, {640, 480, 1, false, 72, 29, 24, 5}},
      {"2x fills the height", {200, 60, 8, 16}, Scaling::Auto, {1280, 960, 2, false, 160, 60, 20, 0}},
      {"2x asked sharp: whole numbers fill it already", {200, 60, 8, 16}, Scaling::Sharp,
       {1280, 960, 2, false, 160, 60, 20, 0}},
      {"room for 2x, but images up to 1000 x 1000: sharp within them", {200, 60, 8, 16, 1000, 1000}, Scaling::Auto,
       {1000, 750, 0, true, 125, 47, 37, 6}},
      {"xterm, 165 x 55 cells of 9 x 19, images up to 1000 x 1000", {165, 55, 9, 19, 1000, 1000}, Scaling::Auto,
       {1000, 750, 0, true, 112, 40, 26, 7}},
      {"the same, whole numbers", {165, 55, 9, 19, 1000, 1000}, Scaling::Integer,
       {640, 480, 1, false, 72, 26, 46, 14}},
      {"smaller: the largest 4:3 that fits", {80, 24, 6, 13}, Scaling::Auto, {416, 312, 0, false, 70, 24, 5, 0}},
      {"narrow: the width limits", {50, 60, 8, 16}, Scaling::Sharp, {400, 300, 0, false, 50, 19, 0, 20}},
  };
  for (const Case& c : cases) {
    PixelGeometry g;
    ASSERT_TRUE(FitToPixels(640, 480, c.terminal, c.scaling, g)) << c.what;
    EXPECT_EQ(g, c.expected) << c.what;
  }
  PixelGeometry g;
  EXPECT_FALSE(FitToPixels(640, 480, {80, 24, 0, 0}, Scaling::Auto, g)) << "cell size not known";
  EXPECT_FALSE(FitToPixels(640, 480, {7, 4, 8, 16}, Scaling::Auto, g)) << "too small";
  EXPECT_FALSE(FitToPixels(640, 480, {200, 60, 8, 16, 40, 30}, Scaling::Auto, g)) << "images up to 40 x 30";
}

// What a terminal says about its size and its largest image is untrusted: a
// cell no terminal has is refused, and no window nor limit makes the picture
// larger than 4096 pixels a side.
TEST(PixelFit, TheTerminalsWordIsBounded) {
  PixelGeometry g;
  EXPECT_FALSE(FitToPixels(640, 480, {30000, 100, 99999, 99999}, Scaling::Auto, g)) << "a cell of 99999 pixels";
  EXPECT_FALSE(FitToPixels(640, 480, {160, 40, 8, -16}, Scaling::Auto, g)) << "a negative cell";
  ASSERT_TRUE(FitToPixels(640, 480, {65535, 65535, 512, 512}, Scaling::Integer, g));
  EXPECT_EQ(g.scale, 6);
  EXPECT_EQ(g.width, 3840);
  EXPECT_EQ(g.height, 2880);
  EXPECT_EQ(g.columns, 8);
  EXPECT_LE(g.left + g.columns, 65535);
  ASSERT_TRUE(FitToPixels(640, 480, {65535, 65535, 512, 512}, Scaling::Auto, g));
  EXPECT_TRUE(g.sharp);
  EXPECT_EQ(g.width, kMaxPictureSide);
  EXPECT_EQ(g.height, kMaxPictureSide * 3 / 4);
  ASSERT_TRUE(FitToPixels(640, 480, {255, 200, 257, 327, 999999, 999999}, Scaling::Auto, g))
      << "limits larger than the screen";
  EXPECT_EQ(g.width, kMaxPictureSide);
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
