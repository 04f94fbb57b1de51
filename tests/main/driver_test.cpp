#include "main/driver.h"

#include <gtest/gtest.h>

#include <set>

#include "main/particles.h"
#include "main/view.h"
#include "platform/graph/graph.h"
#include "platform/services/keyboard.h"
#include "platform/services/random.h"
#include "support/fixtures.h"
#include "svgapal/svgapal.h"
#include "platform/services/key_buffer.h"
#include "platform/graph/graph_setup.h"

namespace vimba {
namespace {

class DriverTest : public testing::Test {
 protected:
  void SetUp() override { test::StartHeadless(12345); }
  void TearDown() override { test::ResetPlatform(); }

  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(RunFrame());
  }
  std::set<int> IndicesOnScreen() {
    std::set<int> seen;
    for (int i = 0; i < 640 * 480; ++i) seen.insert(ScreenIndices()[i]);
    return seen;
  }
  int Count(int index) {
    int n = 0;
    for (int i = 0; i < 640 * 480; ++i) n += ScreenIndices()[i] == index;
    return n;
  }
  // The colour register values after the upload that ends frame F, from the
  // reset table: entries 1..55 are a ring of 16 greys (63, 59, ..., 3) and 39
  // blacks turned F places toward entry 1; entry k goes to register k + 1.
  static int ExpectedGrey(int reg, int frame) {
    int entry = reg - 1;
    if (entry < 1 || entry > 55) return 0;
    int source = (entry - 1 + frame) % 55 + 1;
    return source <= 16 ? 63 - 4 * (source - 1) : 0;
  }
  void ExpectRegistersAfterFrame(int frame) {
    for (int reg = 1; reg <= 255; ++reg) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(ColourRegisters()[reg * 3 + c], ExpectedGrey(reg, frame))
            << "register " << reg << " after frame " << frame;
      }
    }
  }
};

TEST_F(DriverTest, StartUpStateBeforeTheFirstFrame) {
  EXPECT_EQ(Frame, 0);
  EXPECT_EQ(Key, ' ');
  EXPECT_EQ(Sigma, 5.0f);
  EXPECT_EQ(Rho, 15.0f);
  EXPECT_EQ(Beta, 1.0f);
  EXPECT_EQ(AngleX, 0.0f);
  EXPECT_EQ(TrailPos, 0);
  EXPECT_EQ(Phase, 73.0191879f);  // seed-table entry 3 (0.7301918878...) times 100
  EXPECT_EQ(GraphicsState(), GraphState::Open);
  // The table is reset; the registers still hold the random gradient.
  EXPECT_EQ(Palette[3], 63);
  EXPECT_EQ(Palette[17 * 3], 0);
  int nonBlack = 0;
  for (int reg = 2; reg <= 255; ++reg) nonBlack += ColourRegisters()[reg * 3] != 0;
  EXPECT_GT(nonBlack, 200);
  EXPECT_EQ(FramesShown(), 0u);
}

TEST_F(DriverTest, FirstFrame) {
  RunFrames(1);
  EXPECT_EQ(Frame, 1);
  EXPECT_EQ(FramesShown(), 1u);
  // Every overplot of frame 1 lands on (0, 0) with EraseColour 58; the new
  // points carry HeadColour 55.
  EXPECT_EQ(ScreenIndices()[0], 58);
  std::set<int> seen = IndicesOnScreen();
  EXPECT_EQ(seen, (std::set<int>{0, 55, 58}));
  EXPECT_GE(Count(55), 1);  // the particles start within a pixel or two of each other
  ExpectRegistersAfterFrame(1);
  EXPECT_EQ(ColourRegisters()[0], 0);  // register 0 is never loaded
}

TEST_F(DriverTest, FramesFifteenAndSixteen) {
  RunFrames(15);
  // Heads of frames 1..15 are indices 55 down to 41; the last overplot of
  // (0, 0) was frame 15's, 57 + 15.
  std::set<int> expected{0, 72};
  for (int f = 1; f <= 15; ++f) expected.insert(56 - f);
  std::set<int> seen = IndicesOnScreen();
  for (int index : seen) EXPECT_TRUE(expected.count(index)) << index;
  EXPECT_GT(Count(55), 0);
  ExpectRegistersAfterFrame(15);
  // Frame 1's points now show grey 11 (after 14 further uploads).
  EXPECT_EQ(ColourRegisters()[55 * 3], 11);

  RunFrames(1);
  // Frame 16 overplots every position of frame 1 with 57 + 16, so index 55 is gone.
  EXPECT_EQ(Count(55), 0);
  std::set<int> after{0, 72, 73};
  for (int f = 2; f <= 16; ++f) after.insert(56 - f);
  for (int index : IndicesOnScreen()) EXPECT_TRUE(after.count(index)) << index;
  EXPECT_GT(Count(73), 0);
  ExpectRegistersAfterFrame(16);
}

TEST_F(DriverTest, RegisterRingReturnsAfter55Frames) {
  RunFrames(55);
  ExpectRegistersAfterFrame(55);
  ExpectRegistersAfterFrame(0);
}

TEST_F(DriverTest, KeysEndTheLoopOnlyOnQOrEscape) {
  PushKey('Q', 16);
  PushKey('a', 30);
  EXPECT_TRUE(RunFrame());
  EXPECT_EQ(Key, 'Q');
  EXPECT_TRUE(RunFrame());
  EXPECT_TRUE(RunFrame());  // no key: Key keeps its value
  EXPECT_EQ(Key, 'a');
  PushKey(0, 59);  // F1 is read over two frames and ends nothing
  EXPECT_TRUE(RunFrame());
  EXPECT_EQ(Key, 0);
  EXPECT_TRUE(RunFrame());
  EXPECT_EQ(Key, 59);
  PushKey(27, 1);  // Esc
  EXPECT_FALSE(RunFrame());
}

TEST_F(DriverTest, ExtendedScanCodesOf113And27EndTheLoop) {
  for (std::uint8_t scan : {113, 27}) {
    PushKey(0, scan);
    EXPECT_TRUE(RunFrame());
    EXPECT_FALSE(RunFrame());
    Key = ' ';
  }
}

TEST_F(DriverTest, FrameCounterWrapKeepsEveryRemainder) {
  std::int32_t last = 2147483647;
  std::int32_t next = NextFrame(last);
  EXPECT_GT(next, 0);
  std::int64_t wide = std::int64_t{last} + 1;
  EXPECT_EQ(next % 55, wide % 55);
  EXPECT_EQ(next % 199, wide % 199);
  EXPECT_EQ(next % 300, wide % 300);
  EXPECT_EQ(NextFrame(5), 6);
}

// The states of very long runs, reached by setting them rather than by
// running for days: the animation goes on in each of them.
TEST_F(DriverTest, VeryLongRunStatesKeepTheAnimationGoing) {
  RunFrames(20);
  // Phase has stopped at 65536 (after about 22.8 million frames).
  Phase = 65536;
  // The angles have stopped at powers of two: an increment below half the
  // spacing of single precision there is lost.
  Seeds[0] = 0.5;    // 0.005 per frame
  Seeds[1] = 0.999;  // 0.00999 per frame
  AngleX = 131072;
  AngleY = 262144;
  // The frame counter is about to pass 2^31 - 1.
  Frame = 2147483646;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(RunFrame());
  EXPECT_EQ(Phase, 65536.0f);
  EXPECT_EQ(AngleX, 131072.0f);
  EXPECT_EQ(AngleY, 262144.0f);
  EXPECT_EQ(Frame, 74651);  // 2^31 + 3 less a multiple of 656700
  EXPECT_EQ(HeadColour(Frame), 40);  // the colour of frame 2^31 + 3 had it not wrapped
  // Still drawing: the newest points carry this frame's head colour.
  int heads = 0;
  for (int i = 0; i < 640 * 480; ++i) heads += ScreenIndices()[i] == HeadColour(Frame);
  EXPECT_GT(heads, 0);
}

// Regression guard: the whole picture and the registers after many frames,
// for fixed seeds.
TEST_F(DriverTest, LongRunsAreReproducible) {
  struct Case {
    std::uint32_t seed;
    int frames;
    std::uint64_t hash;  // FNV-1a of the 640 x 480 indices, then the 768 register values
  };
  const Case cases[] = {{1, 5000, 11076563682660672614ull}, {12345, 20000, 14666152316529228789ull}};
  for (const Case& c : cases) {
    test::StartHeadless(c.seed);
    RunFrames(c.frames);
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int i = 0; i < 640 * 480; ++i) mix(ScreenIndices()[i]);
    for (int i = 0; i < 768; ++i) mix(ColourRegisters()[i]);
    EXPECT_EQ(h, c.hash) << "seed " << c.seed;
  }
}

}  // namespace
}  // namespace vimba
