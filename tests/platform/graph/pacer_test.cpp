#include "platform/graph/pacer.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

constexpr std::int64_t kPeriod = 1'000'000'000 / 60;

TEST(Pacer, ScheduleKeepsItsRateAndMakesUpShortStalls) {
  struct Case {
    const char* what;
    std::int64_t previous, now, due;
  };
  const std::int64_t t = 5'000'000'000;
  const Case cases[] = {
      {"first frame: at once", 0, t, t},
      {"on time: one period after the last", t, t + kPeriod / 2, t + kPeriod},
      {"early: still one period after the last", t, t, t + kPeriod},
      {"a 150 ms stall is made up", t, t + 150'000'000, t + kPeriod},
      {"just inside the catch-up window", t, t + kPeriod + Pacer::kCatchUpNs, t + kPeriod},
      {"a long stall restarts the schedule", t, t + 2'000'000'000, t + 2'000'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(Pacer::NextDue(c.previous, c.now, kPeriod), c.due) << c.what;
}

TEST(Pacer, SixtyFramesTakeOneSecondOfScheduleWithoutDrift) {
  // Frames computed instantly, then a 100 ms stall in the middle: the
  // schedule still ends exactly 60 periods after the start.
  std::int64_t due = 0, now = 1'000'000'000, start = now;
  for (int frame = 0; frame <= 60; ++frame) {
    due = Pacer::NextDue(due, now, kPeriod);
    now = std::max(now, due) + (frame == 30 ? 100'000'000 : 0);
  }
  EXPECT_EQ(due, start + 60 * kPeriod);
}

// A period of 0 is what makes a wait return at once; any positive rate gets
// a period, truncated to whole nanoseconds.
TEST(Pacer, ZeroOrLessMeansUnpaced) {
  EXPECT_EQ(Pacer(0).PeriodNs(), 0);
  EXPECT_EQ(Pacer(-1).PeriodNs(), 0);
  EXPECT_EQ(Pacer(1).PeriodNs(), 1'000'000'000);
  EXPECT_EQ(Pacer(60).PeriodNs(), 16'666'666);
  EXPECT_EQ(Pacer(1000).PeriodNs(), 1'000'000);
}

}  // namespace
}  // namespace vimba
