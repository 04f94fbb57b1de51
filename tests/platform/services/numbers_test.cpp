#include "platform/services/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/services/termination.h"

namespace vimba {
namespace {

TEST(Numbers, RoundingIsToNearestWithTiesToEven) {
  struct Case {
    Extended in;
    std::int32_t out;
  };
  for (Case c : {Case{2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {4.5L, 4}, {5.5L, 6}, {-1.7L, -2},
                 {2147483647.0L, INT32_MAX}, {-2147483648.0L, INT32_MIN},
                 {-2147483648.5L, INT32_MIN}, {2147483647.4L, INT32_MAX}}) {
    EXPECT_EQ(RoundToInt32(c.in), c.out) << static_cast<double>(c.in);
  }
}

TEST(Numbers, RoundingOutOfRangeFails) {
  std::int32_t out = 7;
  for (Extended v : {2147483647.5L, -2147483649.0L, 1e10L, std::nanl(""), static_cast<Extended>(INFINITY)}) {
    EXPECT_FALSE(TryRoundToInt32(v, out)) << static_cast<double>(v);
  }
  EXPECT_EQ(out, 7);
}

TEST(Numbers, TruncationTowardZeroAndSilentOutOfRange) {
  EXPECT_EQ(TruncToInt32(-1.7L), -1);
  EXPECT_EQ(TruncToInt32(63.25L), 63);
  EXPECT_EQ(TruncToInt32(-0.0001L), 0);
  EXPECT_EQ(TruncToInt32(3e9L), INT32_MIN);
  EXPECT_EQ(TruncToInt32(-3e9L), INT32_MIN);
  EXPECT_EQ(TruncToInt32(std::nanl("")), INT32_MIN);
}

TEST(Numbers, SineAndCosineOfZero) {
  EXPECT_TRUE(std::signbit(Sine(-0.0L)));
  EXPECT_EQ(Sine(0.0L), 0.0L);
  EXPECT_EQ(Cosine(0.0L), 1.0L);
}

TEST(Numbers, RunTimeErrorLineFormat) {
  char buf[40];
  std::string line(FormatRunTimeError(207, Here(), buf));
  EXPECT_TRUE(testing::internal::RE::FullMatch(line, "Runtime error 207 at [0-9A-F]{4}:[0-9A-F]{4}\\."))
      << line;
  EXPECT_EQ(std::string(FormatRunTimeError(5, Here(), buf)).substr(0, 17),
            "Runtime error 005");
}

using NumbersDeathTest = testing::Test;

TEST_F(NumbersDeathTest, FaultsEndTheProgramWithTheirRunTimeErrors) {
  EXPECT_EXIT(RoundToInt32(1e10L), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(Sine(9223372036854775808.0L), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(
      {
        volatile Extended zero = 0;
        BeginArithmetic();
        volatile float r = 1 / zero;
        (void)r;
        EndArithmetic();
      },
      testing::ExitedWithCode(200), "");
  EXPECT_EXIT(
      {
        volatile Extended zero = 0;
        BeginArithmetic();
        volatile float r = zero / zero;
        (void)r;
        EndArithmetic();
      },
      testing::ExitedWithCode(207), "");
  EXPECT_EXIT(
      {
        volatile Extended big = 1e38L;
        BeginArithmetic();
        volatile float r = big * 100;  // too large for single precision
        (void)r;
        EndArithmetic();
      },
      testing::ExitedWithCode(205), "");
}

// Underflow and an inexact result are no faults: the program goes on past
// EndArithmetic (a fault would end it with 200, 205 or 207), with the
// denormal single the division gave.
TEST_F(NumbersDeathTest, UnderflowAndInexactPassSilently) {
  EXPECT_EXIT(
      {
        volatile Extended tiny = 1e-40L;
        BeginArithmetic();
        volatile float r = tiny / 3;  // 3.3e-41: below the smallest normal single
        EndArithmetic();
        std::exit(std::fpclassify(r) == FP_SUBNORMAL ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vimba
