#include "svgapal/gradient.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/graph/graph.h"
#include "platform/services/random.h"
#include "support/fixtures.h"
#include "svgapal/svgapal.h"
#include "platform/graph/graph_setup.h"

namespace vimba {
namespace {

int Sum(int i) { return Palette[3 * i] + Palette[3 * i + 1] + Palette[3 * i + 2]; }

TEST(Gradient, AcceptanceIsStrictlyMoreThan90) {
  GradientColour current{20, 0, 40};  // sum 60
  EXPECT_FALSE(TargetAccepted(current, {50, 50, 50}));  // 150: exactly 90 apart
  EXPECT_TRUE(TargetAccepted(current, {50, 50, 50.25}));
  EXPECT_FALSE(TargetAccepted({63.25, 63.25, 63.25}, {16, 40, 43.75}));  // 189.75 - 99.75 = 90
  EXPECT_TRUE(TargetAccepted({63.25, 63.25, 63.25}, {16, 40, 43.5}));
}

TEST(Gradient, LastRunIsClampedToEndAtEntry254) {
  EXPECT_EQ(ClampRunLength(243, 8), 12);  // stretched: 243..254
  EXPECT_EQ(ClampRunLength(240, 8), 8);   // 248 is not above 250
  EXPECT_EQ(ClampRunLength(248, 8), 7);   // cut: 248..254
  EXPECT_EQ(ClampRunLength(1, 134), 134);
  EXPECT_EQ(ClampRunLength(200, 134), 55);
}

class RandomPaletteTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlatform();
    std::memset(Palette, 99, sizeof Palette);
  }
};

TEST_F(RandomPaletteTest, FillsEntries1To254WithinSixBitsAndUploads) {
  for (std::uint32_t seed : {0u, 1u, 12345u, 4294967295u, 8639999u}) {
    std::memset(Palette, 99, sizeof Palette);
    SetRandomState(seed);
    RandomPalette();
    EXPECT_EQ(Palette[0], 99);
    EXPECT_EQ(Palette[255 * 3], 99);
    for (int i = 1; i <= 254; ++i) {
      for (int c = 0; c < 3; ++c) EXPECT_LE(Palette[3 * i + c], 63) << seed << " entry " << i;
      EXPECT_GE(Sum(i), 0);
    }
    for (int reg = 2; reg <= 255; ++reg) {
      EXPECT_EQ(ColourRegisters()[reg * 3 + 1], Palette[(reg - 1) * 3 + 1]);
    }
  }
}

TEST_F(RandomPaletteTest, FirstRunStartsFromTheStartColourOrTheJumpColour) {
  // The first draw is the jump test: below 0.25 the first entry is the jump
  // colour (16 + r, g, b) of the next three draws below 16; otherwise it is
  // the start colour (20, 0, 40).
  struct Case {
    std::uint32_t seed;
    float jumpDraw;  // the first draw, for the reader
    std::array<int, 3> first;
  };
  const Case cases[] = {
      {1, 0.473f, {20, 0, 40}},          {740840734, 0.279f, {20, 0, 40}},
      {12345, 0.041f, {28, 12, 9}},      {100000, 0.017f, {19, 2, 0}},
      {247013578, 0.105f, {31, 14, 5}},
  };
  for (const Case& c : cases) {
    SetRandomState(c.seed);
    RandomPalette();
    EXPECT_EQ((std::array<int, 3>{Palette[3], Palette[4], Palette[5]}), c.first)
        << "seed " << c.seed << ", first draw " << c.jumpDraw;
  }
}

TEST_F(RandomPaletteTest, RunsJoinDarkAndBrightColours) {
  // From the start colour (sum 60) the first target's sum is above 150, so
  // the first entries climb steeply: after the first run the sum has risen.
  for (std::uint32_t seed = 100; seed < 120; ++seed) {
    SetRandomState(seed);
    RandomPalette();
    int lo = 1000, hi = -1;
    for (int i = 1; i <= 254; ++i) {
      lo = std::min(lo, Sum(i));
      hi = std::max(hi, Sum(i));
    }
    EXPECT_LT(lo, 100) << seed;
    EXPECT_GT(hi, 106) << seed;
  }
}

}  // namespace
}  // namespace vimba
