#include "platform/services/random.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

// The state before `target` under state * 1664525 + 1013904223 (mod 2^32).
std::uint32_t StateBefore(std::uint32_t target) {
  std::uint32_t inverse = 1664525u;  // Newton's iteration for the inverse mod 2^32
  for (int i = 0; i < 5; ++i) inverse *= 2u - 1664525u * inverse;
  return (target - 1013904223u) * inverse;
}

TEST(RandomSource, StepIsTheLinearCongruentialGenerator) {
  SetRandomState(0);
  EXPECT_EQ(RandomBelow(1), 0);
  EXPECT_EQ(RandomState(), 1013904223u);
  EXPECT_EQ(RandomBelow(1000), 256);  // state 1196435762: bits 16..31 are 18256
}

TEST(RandomSource, RandomBelowZeroGivesZeroAndStillSteps) {
  SetRandomState(12345);
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomState(), 87628868u);
  EXPECT_EQ(RandomBelow(1), 0);
}

TEST(RandomSource, RandomRealEndpoints) {
  SetRandomState(StateBefore(0x80000000u));
  EXPECT_EQ(RandomReal(), 1);
  SetRandomState(StateBefore(0));
  EXPECT_EQ(RandomReal(), 0);
  SetRandomState(StateBefore(0xFFFFFFFFu));  // -1
  EXPECT_EQ(RandomReal(), 1 / 2147483648_ext);
}

TEST(RandomSource, ClockReadingAndFixedSeed) {
  EXPECT_EQ(ClockSeedValue(0, 0, 0, 0), 0u);
  EXPECT_EQ(ClockSeedValue(23, 59, 59, 99), 8639999u);
  EXPECT_EQ(ClockSeedValue(1, 2, 3, 4), 372304u);  // 1:02:03.04 is 3723.04 seconds
  FixClockSeed(4294967295u);
  SeedFromClock();
  SeedFromClock();  // a second call sets the same state
  EXPECT_EQ(RandomState(), 4294967295u);
  EXPECT_EQ(RunSeed(), 4294967295u);
}

}  // namespace
}  // namespace vimba
