#include "platform/web/frame_schedule.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

// Offers the animation frames of a screen refreshing at `hz` for `seconds`
// from `start`, with a small repeating jitter; returns the frames taken.
int FramesTaken(FrameSchedule& schedule, double hz, double seconds, double start = 1000) {
  const double jitter[] = {0.0, 0.4, -0.3, 0.9, -0.8, 0.2};
  int taken = 0;
  int offers = static_cast<int>(seconds * hz);
  for (int n = 0; n < offers; ++n) {
    if (schedule.TakeAnimationFrame(start + n * 1000.0 / hz + jitter[n % 6])) ++taken;
  }
  return taken;
}

TEST(FrameSchedule, KeepsItsRateOnAnyRefreshRate) {
  struct Case {
    double hz;
    int fps;
    int perTenSeconds;
  };
  const Case cases[] = {
      {60, 60, 600},  {144, 60, 600}, {120, 60, 600}, {75, 60, 600},
      {60, 30, 300},  {30, 60, 300},  // a slower screen limits the rate: one frame per animation
                                      // frame
      {144, 0, 1440},                 // unpaced: every animation frame
  };
  for (const Case& c : cases) {
    FrameSchedule schedule(c.fps);
    int taken = FramesTaken(schedule, c.hz, 10);
    EXPECT_NEAR(taken, c.perTenSeconds, 1) << c.fps << " fps on " << c.hz << " Hz";
  }
}

TEST(FrameSchedule, AStallIsNotMadeUpByABurst) {
  FrameSchedule schedule(60);
  ASSERT_NEAR(FramesTaken(schedule, 144, 1, 0), 60, 1);
  // The tab was hidden for three seconds; afterwards the rate is 60 again,
  // not 144 until the lost frames are made up.
  EXPECT_NEAR(FramesTaken(schedule, 144, 2, 4000), 120, 1);
}

TEST(FrameSchedule, UnpacedRunsYieldOncePerSlice) {
  FrameSchedule schedule(0);
  EXPECT_FALSE(schedule.Paced());
  EXPECT_TRUE(schedule.UnpacedYieldDue(100));
  EXPECT_FALSE(schedule.UnpacedYieldDue(110));
  EXPECT_FALSE(schedule.UnpacedYieldDue(115.9));
  EXPECT_TRUE(schedule.UnpacedYieldDue(116));
  EXPECT_TRUE(FrameSchedule(60).Paced());
}

}  // namespace
}  // namespace vimba
