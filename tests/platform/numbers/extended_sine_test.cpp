// The correctly rounded sine and cosine: the constants they reduce with,
// their special arguments, the agreement of their passes of increasing
// precision, and known values, which every target must reproduce bit for bit.
#include "platform/numbers/extended_sine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/numbers/extended_bits.h"
#include "platform/numbers/sine_known_values.h"
#include "platform/numbers/wide_integer.h"

namespace vimba {
namespace {

// Fixed-point numbers of kWords 64-bit words after one integer word, for
// computing pi afresh: arctan(1/x) = 1/x - 1/(3x^3) + 1/(5x^5) - ...
constexpr int kWords = 40;
using Number = std::vector<std::uint64_t>;  // [0] the integer word

Number DivideSmall(const Number& a, std::uint64_t d) {
  Number q(a.size());
  std::uint64_t remainder = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    Quotient s = DivideWide(remainder, a[i], d);
    q[i] = s.quotient;
    remainder = s.remainder;
  }
  return q;
}

Number Combine(const Number& a, const Number& b, bool subtract) {
  Number r(a.size());
  unsigned carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    r[i] = subtract ? SubtractWithBorrow(a[i], b[i], carry) : AddWithCarry(a[i], b[i], carry);
  }
  return r;
}

bool IsZero(const Number& a) {
  for (std::uint64_t w : a) {
    if (w != 0) return false;
  }
  return true;
}

Number ArcTanOfInverse(std::uint64_t x) {
  Number power(kWords + 1);
  power[0] = 1;
  power = DivideSmall(power, x);  // 1/x
  Number sum = power;
  for (std::uint64_t k = 1; !IsZero(power); ++k) {
    power = DivideSmall(power, x * x);
    sum = Combine(sum, DivideSmall(power, 2 * k + 1), k % 2 == 1);
  }
  return sum;
}

Number Scale(const Number& a, std::uint64_t m) {
  Number r(a.size());
  std::uint64_t carry = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    Wide p = MultiplyWide(a[i], m);
    unsigned c = 0;
    r[i] = AddWithCarry(p.low, carry, c);
    carry = p.high + c;
  }
  return r;
}

// pi/2 = 8 arctan(1/5) - 2 arctan(1/239) (Machin).
Number HalfPi() { return Combine(Scale(ArcTanOfInverse(5), 8), Scale(ArcTanOfInverse(239), 2), true); }

TEST(ExtendedSine, ConstantsArePi) {
  Number halfPi = HalfPi();
  ASSERT_EQ(halfPi[0], 1u);
  for (int i = 0; i < kHalfPiWords; ++i) {
    EXPECT_EQ(kHalfPiMinusOne[i], halfPi[i + 1]) << "word " << i << " of pi/2 - 1";
  }
  // (2/pi cut after 34 words) * pi/2 lies just below 1: within 2^-2174.
  // Word k of the product weighs 2^(-64k); word 0 is its integer part.
  std::vector<std::uint64_t> product(kTwoOverPiWords + kWords + 2, 0);
  auto addAt = [&product](std::size_t k, std::uint64_t v) {
    unsigned carry = 0;
    product[k] = AddWithCarry(product[k], v, carry);
    while (carry != 0 && k-- > 0) product[k] = AddWithCarry(product[k], 0, carry);
  };
  for (int i = 0; i < kTwoOverPiWords; ++i) {
    for (int j = 0; j <= kWords; ++j) {
      Wide p = MultiplyWide(kTwoOverPi[i], halfPi[j]);
      addAt(static_cast<std::size_t>(i) + static_cast<std::size_t>(j) + 1, p.low);
      addAt(static_cast<std::size_t>(i) + static_cast<std::size_t>(j), p.high);
    }
  }
  EXPECT_EQ(product[0], 0u) << "2/pi * pi/2 must stay below 1";
  for (int i = 1; i <= kTwoOverPiWords - 1; ++i) {
    EXPECT_EQ(product[i], ~std::uint64_t{0}) << "word " << i << " of 2/pi * pi/2";
  }
}

ExtendedBits Value(bool negative, int power, std::uint64_t significand) {
  return MakeBits(negative, kExtendedBias + power, significand);
}

TEST(ExtendedSine, SpecialArguments) {
  const ExtendedBits one = Value(false, 0, kIntegerBit);
  for (bool negative : {false, true}) {
    ExtendedBits zero = MakeBits(negative, 0, 0);
    EXPECT_EQ(ExtendedSine(zero), zero);
    EXPECT_EQ(ExtendedCosine(zero), one);
    // Below 2^-32 the sine is the argument and the cosine 1.
    for (ExtendedBits tiny : {Value(negative, -33, ~std::uint64_t{0}), MakeBits(negative, 0, 12345),
                              Value(negative, -16000, kIntegerBit)}) {
      EXPECT_EQ(ExtendedSine(tiny), tiny);
      EXPECT_EQ(ExtendedCosine(tiny), one);
    }
    // Too large to reduce, infinite or not a number: the default NaN.
    for (ExtendedBits bad : {Value(negative, 63, kIntegerBit), Infinity(negative), kIndefinite}) {
      EXPECT_EQ(ExtendedSine(bad), kIndefinite);
      EXPECT_EQ(ExtendedCosine(bad), kIndefinite);
    }
  }
}

// Arguments from the program's ranges and from the whole reducible range.
std::vector<ExtendedBits> SampleArguments(int count, std::uint32_t seed) {
  std::mt19937_64 random(seed);
  std::vector<ExtendedBits> xs;
  for (int i = 0; i < count; ++i) {
    int power = i % 2 == 0 ? static_cast<int>(random() % 52) - 32 : static_cast<int>(random() % 95) - 32;
    xs.push_back(Value((random() & 1) != 0, power, kIntegerBit | random()));
  }
  return xs;
}

TEST(ExtendedSine, WiderPassesAgree) {
  for (ExtendedBits x : SampleArguments(300, 7)) {
    for (bool sine : {true, false}) {
      ExtendedBits first = sine ? ExtendedSine(x) : ExtendedCosine(x);
      for (int pass = 1; pass <= 4; ++pass) {
        EXPECT_EQ(ExtendedSineOrCosineFromPass(x, sine, pass), first)
            << (sine ? "sine" : "cosine") << " of " << std::hex << x.signExponent << ':'
            << x.significand << " from pass " << pass;
      }
    }
  }
}

// Correctly rounded values (checked against quadruple precision where that
// exists): the same bits on every target.
TEST(ExtendedSine, KnownValues) {
  for (const test::KnownSine& k : test::kKnownSines) {
    EXPECT_EQ(ExtendedSine(k.x), k.sine) << std::hex << k.x.significand;
    EXPECT_EQ(ExtendedCosine(k.x), k.cosine) << std::hex << k.x.significand;
  }
}

}  // namespace
}  // namespace vimba
