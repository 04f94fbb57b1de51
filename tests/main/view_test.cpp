#include "main/view.h"

#include <gtest/gtest.h>

#include <array>

#include "main/driver.h"
#include "main/particles.h"
#include "platform/graph/graph.h"
#include "support/fixtures.h"
#include "platform/graph/graph_setup.h"

namespace vimba {
namespace {

TEST(View, ColoursOfTheFrame) {
  EXPECT_EQ(HeadColour(1), 55);
  EXPECT_EQ(EraseColour(1), 58);
  EXPECT_EQ(HeadColour(55), 56);
  EXPECT_EQ(HeadColour(54), 2);
  EXPECT_EQ(EraseColour(199), 57);
  EXPECT_EQ(EraseColour(198), 255);
}

TEST(View, ProjectionRoundsTiesToEvenThenWrapsTo16Bits) {
  struct Case {
    Extended divisor;
    float coordinate;
    int scale, centre;
    std::int16_t out;
  };
  const Case cases[] = {
      {600, 4.5f, 600, 0, 4},          // exactly 4.5 gives 4
      {600, 5.5f, 600, 0, 6},          // 5.5 gives 6
      {500, -2.5f, 500, 240, 238},     // -2.5 gives -2
      {30, 1, 600, 320, 340},
      {1 / 1638.4_ext, 1, 1, 320, 1958},       // 1638.4 -> 1638, + 320
      {100 / 32449_ext, 100, 1, 320, -32767},  // 32449 + 320 = 32769 wraps to -32767
      {100 / 65216_ext, 100, 1, 320, 0},       // 65536 wraps to 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProjectToScreen(c.coordinate, c.divisor, c.scale, c.centre), c.out)
        << c.coordinate << " / " << static_cast<double>(c.divisor);
  }
}

TEST(View, PointsAtTheEyePlaneGoOffScreenInsteadOfFailing) {
  EXPECT_EQ(ProjectToScreen(1, 0, 600, 320), kOffScreen);
  EXPECT_EQ(ProjectToScreen(0, 0, 600, 320), kOffScreen);           // 0 / 0
  EXPECT_EQ(ProjectToScreen(40, 1e-7_ext, 600, 320), kOffScreen);      // beyond 32 bits
  EXPECT_EQ(ProjectToScreen(-40, 1e-7_ext, 500, 240), kOffScreen);
  EXPECT_EQ(ProjectToScreen(-1, -15, 600, 320), 360);               // behind the eye: mirrored
}

class DrawTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetPlatform();
    test::StartHeadless(1);
  }
  void TearDown() override { test::ResetPlatform(); }
  std::uint8_t At(int x, int y) { return ScreenIndices()[y * 640 + x]; }
};

TEST_F(DrawTest, StraightViewProjectsParticleOneAt324_243) {
  AngleX = AngleY = AngleZ = 0;
  Phase = 0;  // OffsetZ = sin(0) * 6 = 0
  InitParticles();
  DrawParticles(1);
  EXPECT_EQ(OffsetZ, 0.0f);
  EXPECT_EQ(TrailX[0], 324);
  EXPECT_EQ(TrailY[0], 243);
  EXPECT_EQ(At(324, 243), 55);
  EXPECT_EQ(TrailPos, 300);
}

TEST_F(DrawTest, RotationCentreLandsOnTheScreenCentreAtAnyAngle) {
  Phase = 12.3f;
  AngleX = 1.1f;
  AngleY = 2.2f;
  AngleZ = 3.3f;
  DrawParticles(1);  // sets OffsetZ
  for (int i = 1; i <= kParticles; ++i) {
    PX[i] = 0;
    PY[i] = 0;
    PZ[i] = 15 - OffsetZ;
  }
  DrawParticles(2);
  EXPECT_EQ(TrailX[300], 320);
  EXPECT_EQ(TrailY[300], 240);
  EXPECT_EQ(At(320, 240), HeadColour(2));
}

TEST_F(DrawTest, OffScreenPointsAreRememberedAndOverplottedWithoutEffect) {
  AngleX = AngleY = AngleZ = 0;
  Phase = 0;
  for (int i = 1; i <= kParticles; ++i) {
    PX[i] = 10;   // 10 / 30 * 600 + 320 = 520
    PY[i] = -13;  // -13 / 30 * 500 + 240 = 23.3 -> 23
    PZ[i] = 15;
  }
  PX[1] = 19;      // x = 19 / 30 * 600 + 320 = 700
  PY[2] = -14.88f; // y = -248 + 240 = -8
  DrawParticles(1);
  EXPECT_EQ(TrailX[0], 700);
  EXPECT_EQ(TrailY[1], -8);
  EXPECT_EQ(At(520, 23), 55);
  EXPECT_EQ(At(0, 0), 58);  // the ring's zeros: every overplot of frame 1 lands on (0, 0)
}

TEST_F(DrawTest, TheRingOverplotsAPositionFifteenFramesLater) {
  AngleX = AngleY = AngleZ = 0;
  Phase = 0;
  InitParticles();
  for (int frame = 1; frame <= 15; ++frame) DrawParticles(frame);
  EXPECT_EQ(TrailPos, 0);
  // Move the particles away; the first plot of frame 16 overplots (324, 243).
  for (int i = 1; i <= kParticles; ++i) PX[i] = -5;
  std::int16_t firstX = TrailX[0], firstY = TrailY[0];
  DrawParticles(16);
  EXPECT_EQ(At(firstX, firstY), EraseColour(16));
}

}  // namespace
}  // namespace vimba
