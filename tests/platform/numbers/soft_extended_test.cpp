// The software extended type as the program uses it: operators mixed with
// floats, doubles and integers, stores, its status flags; and decimal
// constants, whose bits every target must reproduce.
#include "platform/numbers/soft_extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "platform/numbers/extended_decimal.h"

namespace vimba {
namespace {

SoftExtended Decimal(const char* text) { return SoftExtended::FromBits(DecimalToExtended(text)); }

// The program's constants, and a few at the format's edges, with the bits
// the x87 program's compiler gave them (soft_arithmetic_x87_test.cpp checks
// the same texts against the compiler).
TEST(ExtendedDecimal, ConstantsHaveTheCompilersBits) {
  struct Case {
    const char* text;
    ExtendedBits bits;
  };
  constexpr Case kCases[] = {
      {"0.2", {0xCCCCCCCCCCCCCCCD, 0x3FFC}},    {"15.2", {0xF333333333333333, 0x4002}},
      {"0.11", {0xE147AE147AE147AE, 0x3FFB}},   {"0.02", {0xA3D70A3D70A3D70A, 0x3FF9}},
      {"0.025", {0xCCCCCCCCCCCCCCCD, 0x3FF9}},  {"0.0026", {0xAA64C2F837B4A234, 0x3FF6}},
      {"0.105", {0xD70A3D70A3D70A3D, 0x3FFB}},  {"0.151", {0x9A9FBE76C8B43958, 0x3FFC}},
      {"0.21", {0xD70A3D70A3D70A3D, 0x3FFC}},   {"15.1", {0xF19999999999999A, 0x4002}},
      {"0.75", {0xC000000000000000, 0x3FFE}},   {"0.25", {0x8000000000000000, 0x3FFD}},
      {"0.33", {0xA8F5C28F5C28F5C3, 0x3FFD}},   {"2147483648", {0x8000000000000000, 0x401E}},
      {"0", {0, 0}},                            {"1e-4951", {0, 0}},
      {"3.6e-4951", {1, 0}},                    {"1.18973149535723176502e4932", {0xFFFFFFFFFFFFFFFF, 0x7FFE}},
  };
  for (const Case& c : kCases) EXPECT_EQ(DecimalToExtended(c.text), c.bits) << c.text;
  // Made by the compiler, as the program's constants are.
  constexpr ExtendedBits kPhaseStep = DecimalToExtended("0.0026");
  EXPECT_EQ(kPhaseStep, kCases[5].bits);
}

TEST(ExtendedDecimal, RejectsWhatIsNoDecimal) {
  for (const char* text : {"", ".", "0x1p3", "1e", "1.2.3", "12a"}) {
    EXPECT_THROW(DecimalToExtended(text), std::invalid_argument) << text;
  }
  EXPECT_THROW(DecimalToExtended("1.2e4932"), std::out_of_range);
}

TEST(SoftExtended, MixedOperandsWidenExactlyAndStoresRound) {
  float third = 1.0f / 3;
  // The float widened exactly, the product rounded to 64 bits, the store to 24.
  SoftExtended product = SoftExtended(third) * 3;
  EXPECT_EQ(static_cast<double>(product), 3 * static_cast<double>(third));
  float stored = product;
  EXPECT_EQ(stored, 1.0f);
  double d = SoftExtended(1) / 3;
  EXPECT_EQ(d, 1.0 / 3);
  EXPECT_TRUE(SoftExtended(2) > 1.5);
  EXPECT_TRUE(0.5f < SoftExtended(1));
  EXPECT_TRUE(SoftExtended(-0.0) == 0);
  EXPECT_EQ(ToBits(-SoftExtended(1)), MakeBits(true, kExtendedBias, kIntegerBit));
  // 2^64 - 1 needs all 64 bits: exact.
  SoftExtended big(std::uint64_t{0xFFFFFFFFFFFFFFFF});
  EXPECT_EQ(ToBits(big), MakeBits(false, kExtendedBias + 63, 0xFFFFFFFFFFFFFFFF));
  EXPECT_EQ(StoreInt32(RoundToIntegral(-Decimal("2.5"))), -2);
}

TEST(SoftExtended, FaultsAccumulateUntilCleared) {
  ClearSoftExtendedFaults();
  SoftExtended one(1);
  SoftExtended zero(0);
  (void)(one + zero);
  EXPECT_EQ(SoftExtendedFaults(), kFaultNone);
  (void)(one / zero);
  EXPECT_EQ(SoftExtendedFaults(), kFaultDivideByZero);
  float f = Decimal("1e39");  // beyond single precision
  EXPECT_TRUE(std::isinf(f));
  (void)(zero / zero);
  EXPECT_EQ(SoftExtendedFaults(), kFaultDivideByZero | kFaultOverflow | kFaultInvalid);
  ClearSoftExtendedFaults();
  EXPECT_EQ(SoftExtendedFaults(), kFaultNone);
  // Underflow and inexact results are no faults.
  float tiny = Decimal("1e-40") / 3;
  EXPECT_EQ(std::fpclassify(tiny), FP_SUBNORMAL);
  EXPECT_EQ(SoftExtendedFaults(), kFaultNone);
  // An ordered comparison with a NaN is invalid; equality is not.
  SoftExtended nan = SoftExtended::FromBits(kIndefinite);
  EXPECT_FALSE(nan == nan);
  EXPECT_EQ(SoftExtendedFaults(), kFaultNone);
  EXPECT_FALSE(nan < 1);
  EXPECT_EQ(SoftExtendedFaults(), kFaultInvalid);
  ClearSoftExtendedFaults();
}


// X = dX * TimeStep + X with dX = X = 1 + 2^-23 and TimeStep = (1 - 2^-23)
// 2^-24: the product is 2^-24 - 2^-70, the extended sum rounds it away and
// lands on a tie of the single store, which goes to even: 1 + 2^-22. With
// a 113-bit significand the sum would stay below the tie: 1 + 2^-23.
TEST(SoftExtended, TheDoubleRoundingOfTheX87) {
  float x = 0x1.000002p+0f;
  float dX = x;
  float timeStep = 0x1.fffffcp-25f;
  float next = SoftExtended(dX) * timeStep + x;
  EXPECT_EQ(next, 0x1.000004p+0f);
}

}  // namespace
}  // namespace vimba
