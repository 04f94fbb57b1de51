/*
 * Checks conversion from the extended type to 32-bit integers, sine and cosine of zero, the text
 * of a run-time error, and how arithmetic faults end the program. Conversions are compared in the
 * test process itself. Faults that end the program run in death tests, where a child process exits
 * and its exit code is the run-time error number.
 */
#include "platform/numbers/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/process/termination.h"
#include "support/opaque.h"

namespace vimba {
namespace {

TEST(Numbers, RoundingIsToNearestWithTiesToEven) {
  struct Case {
    Extended in;
    std::int32_t out;
  };
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. At the lower edge -2147483648.5
  // ties to -2147483648, which still fits.
  for (Case c : {Case{2.5_ext, 2}, {3.5_ext, 4}, {-2.5_ext, -2}, {4.5_ext, 4}, {5.5_ext, 6},
                 {-1.7_ext, -2}, {2147483647.0_ext, INT32_MAX}, {-2147483648.0_ext, INT32_MIN},
                 {-2147483648.5_ext, INT32_MIN}, {2147483647.4_ext, INT32_MAX}}) {
    EXPECT_EQ(RoundToInt32(c.in), c.out) << static_cast<double>(c.in);
  }
}

TEST(Numbers, RoundingOutOfRangeFails) {
  // The 7 is a marker: a failed conversion must leave the output untouched.
  std::int32_t out = 7;
  // 2147483647.5 ties to the even 2147483648, one past the largest int32.
  for (Extended v : {2147483647.5_ext, -2147483649.0_ext, 1e10_ext, FromBits(kIndefinite),
                     FromBits(Infinity(false))}) {
    EXPECT_FALSE(TryRoundToInt32(v, out)) << static_cast<double>(v);
  }
  EXPECT_EQ(out, 7);
}

TEST(Numbers, TruncationTowardZeroAndSilentOutOfRange) {
  EXPECT_EQ(TruncToInt32(-1.7_ext), -1);
  EXPECT_EQ(TruncToInt32(63.25_ext), 63);
  EXPECT_EQ(TruncToInt32(-0.0001_ext), 0);
  // Out of range gives INT32_MIN whatever the sign, so a large positive value turns negative.
  EXPECT_EQ(TruncToInt32(3e9_ext), INT32_MIN);
  EXPECT_EQ(TruncToInt32(-3e9_ext), INT32_MIN);
  EXPECT_EQ(TruncToInt32(FromBits(kIndefinite)), INT32_MIN);
  BeginArithmetic();
  TruncToInt32(FromBits(kIndefinite));
  EXPECT_EQ(ArithmeticFaults(), kFaultNone);
}

TEST(Numbers, SineAndCosineOfZero) {
  // Both zeros compare equal, so only the sign bit shows that -0 is kept.
  EXPECT_TRUE(SignOf(ToBits(Sine(-0.0_ext))));
  EXPECT_EQ(Sine(0.0_ext), 0);
  EXPECT_EQ(Cosine(0.0_ext), 1);
}

TEST(Numbers, RunTimeErrorLineFormat) {
  char buf[40];
  std::string line(FormatRunTimeError(207, Here(), buf));
  EXPECT_TRUE(testing::internal::RE::FullMatch(line, "Runtime error 207 at [0-9A-F]{4}:[0-9A-F]{4}\\."))
      << line;
  // The code is padded to three digits; only 17 characters are compared because the address after
  // them varies.
  EXPECT_EQ(std::string(FormatRunTimeError(5, Here(), buf)).substr(0, 17),
            "Runtime error 005");
}

using NumbersDeathTest = testing::Test;

TEST_F(NumbersDeathTest, FaultsEndTheProgramWithTheirRunTimeErrors) {
  using test::Opaque;
  EXPECT_EXIT(RoundToInt32(1e10_ext), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(Sine(9223372036854775808.0_ext), testing::ExitedWithCode(207), "");
  EXPECT_EXIT(
      {
        Extended zero = Opaque(Extended{0});
        BeginArithmetic();
        Opaque(static_cast<float>(1 / zero));
        EndArithmetic();
      },
      testing::ExitedWithCode(200), "");
  EXPECT_EXIT(
      {
        Extended zero = Opaque(Extended{0});
        BeginArithmetic();
        Opaque(static_cast<float>(zero / zero));
        EndArithmetic();
      },
      testing::ExitedWithCode(207), "");
  // 1e38 * 100 fits the extended format, so the overflow comes from the store to float, not from
  // the product.
  EXPECT_EXIT(
      {
        Extended big = Opaque(1e38_ext);
        BeginArithmetic();
        Opaque(static_cast<float>(big * 100));  // too large for single precision
        EndArithmetic();
      },
      testing::ExitedWithCode(205), "");
}

// Underflow and an inexact result are no faults: the program goes on past
// EndArithmetic (a fault would end it with 200, 205 or 207), with the
// denormal single the division gave.
TEST_F(NumbersDeathTest, UnderflowAndInexactPassSilently) {
  // The block must exit by itself, since a death test fails if its statement returns.
  EXPECT_EXIT(
      {
        Extended tiny = test::Opaque(1e-40_ext);
        BeginArithmetic();
        float r = test::Opaque(static_cast<float>(tiny / 3));  // 3.3e-41: below the smallest normal single
        EndArithmetic();
        std::exit(std::fpclassify(r) == FP_SUBNORMAL ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vimba
