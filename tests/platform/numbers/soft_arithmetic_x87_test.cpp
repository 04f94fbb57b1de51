// The software extended type against the x87 coprocessor itself: the same
// operations on the same operands give the same bits and raise the same
// faults. Built where the x87 exists (x86-64, i386).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/numbers/extended_decimal.h"
#include "platform/numbers/soft_arithmetic.h"
#include "platform/numbers/soft_extended.h"
#include "platform/numbers/x87_extended.h"
#include "support/opaque.h"

namespace vimba {
namespace {

using test::Opaque;
using Ld = long double;

std::string Hex(ExtendedBits b) {  // sign and exponent : significand
  std::ostringstream out;
  out << std::hex << b.signExponent << ':' << b.significand;
  return out.str();
}

std::string Hex(Ld v) { return Hex(ToBits(v)); }

// The coprocessor's result and faults for `op`, run on operands it cannot see
// before run time.
struct Hardware {
  template <class F>
  static unsigned Faults(F op) {
    std::feclearexcept(FE_ALL_EXCEPT);
    op();
    return X87Faults();
  }
};

enum class Op { kAdd, kSubtract, kMultiply, kDivide };
constexpr Op kOps[] = {Op::kAdd, Op::kSubtract, Op::kMultiply, Op::kDivide};
const char* Name(Op op) {
  switch (op) {
    case Op::kAdd: return "+";
    case Op::kSubtract: return "-";
    case Op::kMultiply: return "*";
    default: return "/";
  }
}

Ld HardwareOp(Op op, Ld a, Ld b) {
  switch (op) {
    case Op::kAdd: return Opaque(a) + Opaque(b);
    case Op::kSubtract: return Opaque(a) - Opaque(b);
    case Op::kMultiply: return Opaque(a) * Opaque(b);
    default: return Opaque(a) / Opaque(b);
  }
}

ExtendedBits SoftOp(Op op, ExtendedBits a, ExtendedBits b, unsigned& faults) {
  switch (op) {
    case Op::kAdd: return SoftAdd(a, b, faults);
    case Op::kSubtract: return SoftSubtract(a, b, faults);
    case Op::kMultiply: return SoftMultiply(a, b, faults);
    default: return SoftDivide(a, b, faults);
  }
}

// One outcome: a value's bits (or a number) and the faults it raised.
struct Outcome {
  std::uint64_t value;
  std::uint64_t more;
  unsigned faults;
  bool operator==(const Outcome&) const = default;
};
Outcome Of(ExtendedBits b, unsigned faults) { return {b.significand, b.signExponent, faults}; }
Outcome Of(std::uint64_t v, unsigned faults) { return {v, 0, faults}; }

// Every observable outcome of the operands a and b, on the coprocessor and
// in software: the four operations, the stores into single and double
// precision, the ordered and unordered comparisons, rounding to an integral
// value, the 32-bit integer store and the truncation. Failures name the
// operation.
void ExpectSameOutcomes(ExtendedBits a, ExtendedBits b, int& mismatches) {
  auto compare = [&](const char* what, Outcome hard, Outcome soft) {
    if (hard == soft || ++mismatches > 20) return;
    ADD_FAILURE() << what << " of " << Hex(a) << " and " << Hex(b) << ": x87 " << std::hex << hard.more
                  << ':' << hard.value << " faults " << hard.faults << ", software " << soft.more << ':'
                  << soft.value << " faults " << soft.faults;
  };
  for (Op op : kOps) {
    Ld r = 0;
    unsigned hf = Hardware::Faults([&] { r = Opaque(HardwareOp(op, X87FromBits(a), X87FromBits(b))); });
    unsigned sf = 0;
    ExtendedBits s = SoftOp(op, a, b, sf);
    compare(Name(op), Of(ToBits(r), hf), Of(s, sf));
  }
  for (ExtendedBits v : {a, b}) {
    float f = 0;
    double d = 0;
    unsigned hff = Hardware::Faults([&] { f = Opaque(static_cast<float>(Opaque(X87FromBits(v)))); });
    unsigned hdf = Hardware::Faults([&] { d = Opaque(static_cast<double>(Opaque(X87FromBits(v)))); });
    unsigned sff = 0;
    unsigned sdf = 0;
    float sf = SoftToFloat(v, sff);
    double sd = SoftToDouble(v, sdf);
    compare("store to single", Of(std::bit_cast<std::uint32_t>(f), hff), Of(std::bit_cast<std::uint32_t>(sf), sff));
    compare("store to double", Of(std::bit_cast<std::uint64_t>(d), hdf), Of(std::bit_cast<std::uint64_t>(sd), sdf));

    Ld integral = 0;
    unsigned hrf = Hardware::Faults([&] {
      Ld in = Opaque(X87FromBits(v));
      asm("frndint" : "=t"(integral) : "0"(in));
      integral = Opaque(integral);
    });
    unsigned srf = 0;
    ExtendedBits sr = SoftRoundToIntegral(v, srf);
    compare("FRNDINT", Of(ToBits(integral), hrf), Of(sr, srf));

    std::int32_t stored = 0;
    unsigned hif = Hardware::Faults([&] {
      Ld in = Opaque(X87FromBits(v));
      asm("fistpl %0" : "=m"(stored) : "t"(in) : "st");
      stored = Opaque(stored);
    });
    unsigned sif = 0;
    std::int32_t si = SoftToInt32(v, sif);
    compare("FIST", Of(static_cast<std::uint32_t>(stored), hif), Of(static_cast<std::uint32_t>(si), sif));
    Ld t = std::truncl(X87FromBits(v));
    std::int32_t truncated = t >= -2147483648.0L && t < 2147483648.0L ? static_cast<std::int32_t>(t) : INT32_MIN;
    compare("truncation", Of(static_cast<std::uint32_t>(truncated), 0),
            Of(static_cast<std::uint32_t>(SoftTruncToInt32(v)), 0));
  }
  bool less = false;
  bool lessOrEqual = false;
  bool equal = false;
  unsigned hl = Hardware::Faults([&] { less = Opaque(Opaque(X87FromBits(a)) < Opaque(X87FromBits(b))); });
  unsigned hle = Hardware::Faults([&] { lessOrEqual = Opaque(Opaque(X87FromBits(a)) <= Opaque(X87FromBits(b))); });
  unsigned he = Hardware::Faults([&] { equal = Opaque(Opaque(X87FromBits(a)) == Opaque(X87FromBits(b))); });
  unsigned sl = 0;
  unsigned sle = 0;
  unsigned se = 0;
  bool softLess = SoftLess(a, b, sl);
  bool softLessOrEqual = SoftLessOrEqual(a, b, sle);
  bool softEqual = SoftEqual(a, b, se);
  compare("<", Of(less, hl), Of(softLess, sl));
  compare("<=", Of(lessOrEqual, hle), Of(softLessOrEqual, sle));
  compare("==", Of(equal, he), Of(softEqual, se));
}

ExtendedBits Bits(Ld v) { return ToBits(v); }
ExtendedBits Make(bool negative, int exponent, std::uint64_t significand) {
  return MakeBits(negative, exponent, significand);
}

constexpr std::uint64_t kOne = kIntegerBit;
constexpr int kBias = kExtendedBias;
constexpr int kMax = kExtendedMaxExponent;

// The hard cases: each pair's outcomes all compared.
TEST(SoftArithmeticAgainstX87, HardCases) {
  const ExtendedBits qnan = Make(false, kMax, kOne | kQuietBit | 5);
  const ExtendedBits qnanBig = Make(true, kMax, kOne | kQuietBit | 99);
  const ExtendedBits snan = Make(false, kMax, kOne | 7);
  const ExtendedBits inf = Infinity(false);
  const ExtendedBits largest = Make(false, kMax - 1, ~std::uint64_t{0});
  const ExtendedBits smallestNormal = Make(false, 1, kOne);
  const ExtendedBits smallestDenormal = Make(false, 0, 1);
  const ExtendedBits largestDenormal = Make(false, 0, kOne - 1);
  const ExtendedBits one = Bits(1);
  const ExtendedBits twoM64 = Make(false, kBias - 64, kOne);  // 2^-64: half an ulp of 1
  const ExtendedBits threeM64 = Make(false, kBias - 63, kOne | (kOne >> 1));  // 3 * 2^-64
  // The constructed case: X = dX * TimeStep + X with dX = X = 1 + 2^-23 and
  // TimeStep = (1 - 2^-23) 2^-24. The product lies just below 2^-24 + 2^-47;
  // the sum needs the 64-bit rounding of both steps, then the store.
  const ExtendedBits x = Bits(1.0L + 0x1p-23L);
  const ExtendedBits timeStep = Bits((1.0L - 0x1p-23L) * 0x1p-24L);
  struct Pair {
    ExtendedBits a, b;
  };
  const Pair pairs[] = {
      // Halfway after the 64-bit rounding: ties go to even.
      {one, twoM64}, {one, threeM64}, {Bits(-1), twoM64}, {Make(false, kBias, kOne | 1), twoM64},
      {Bits(3), Make(false, kBias - 65, kOne)},
      {Make(false, kBias, ~std::uint64_t{0}), twoM64},  // rounds up into the next binade
      {Make(false, kBias, ~std::uint64_t{0}), Make(false, kBias, ~std::uint64_t{0})},
      {Bits(0x1p32L + 1), Bits(0x1p32L - 1)},  // product 2^64 - 1: a tie-free rounding
      {x, timeStep}, {Bits(1.0L + 0x1p-23L), Bits(1.0L + 0x1p-23L)},
      // Overflow boundaries of the extended format, and of single and double stores.
      {largest, largest}, {largest, Make(false, kMax - 64, kOne)},  // + half an ulp: a tie
      {largest, Make(false, kMax - 65, kOne)}, {largest, Bits(0.5L)}, {largest, Bits(2)},
      {Bits(0x1.fffffep127L), Bits(0x1p103L)},  // FLT_MAX + half its ulp: overflows a single
      {Bits(0x1.fffffep127L), Bits(0x1p102L)},
      {Bits(0x1.fffffffffffffp1023L), Bits(0x1p970L)},  // DBL_MAX + half its ulp
      {Bits(0x1.fffffffffffffp1023L), Bits(0x1p969L)},
      // Invalid operations, division by zero, NaNs.
      {inf, inf}, {inf, Bits(-INFINITY)}, {Bits(0), inf}, {Bits(0), Bits(0)}, {Bits(-0.0L), Bits(0)},
      {one, Bits(0)}, {Bits(-1), Bits(-0.0L)}, {qnan, one}, {one, qnan}, {qnan, qnanBig},
      {qnanBig, qnan}, {snan, one}, {one, snan}, {snan, qnan}, {qnan, snan},
      {Make(false, kMax, kOne | kQuietBit | 5), Make(true, kMax, kOne | kQuietBit | 5)},
      // Denormals: gradual underflow, and rounding into the normal range.
      {smallestDenormal, Bits(0.5L)}, {smallestDenormal, Bits(1.5L)}, {smallestDenormal, smallestDenormal},
      {largestDenormal, smallestDenormal}, {largestDenormal, Bits(1.0L + 0x1p-63L)},
      {smallestNormal, Bits(0.5L)}, {smallestNormal, Bits(-0.75L)}, {smallestNormal, largestDenormal},
      {Make(false, 1, kOne | 1), Bits(0.5L)}, {Bits(0x1p-16000L), Bits(0x1p-400L)},
      {Bits(0x1p-149L), Bits(0.5L)}, {Bits(0x1.8p-150L), Bits(1)},  // single denormal ties
      {Bits(0x1p-1074L), Bits(0.75L)}, {Bits(0x1p-1075L), Bits(1)},
      // Rounding to a 32-bit integer at +-2^31, and ties.
      {Bits(2147483647.5L), Bits(-2147483648.5L)}, {Bits(2147483647.4999L), Bits(-2147483648.4999L)},
      {Bits(-2147483649.5L), Bits(2147483648.0L)}, {Bits(0.5L), Bits(1.5L)}, {Bits(-2.5L), Bits(2.5L)},
      {Bits(4294967296.0L), Bits(-0.5L)}, {Bits(0x1p62L + 0.0L), Bits(0x1p63L)},
      {Bits(0.49999999999999999996L), Bits(-0.0L)},
  };
  int mismatches = 0;
  for (const Pair& p : pairs) {
    ExpectSameOutcomes(p.a, p.b, mismatches);
    ExpectSameOutcomes(p.b, p.a, mismatches);
    ExpectSameOutcomes(SoftNegate(p.a), p.b, mismatches);
  }
  EXPECT_EQ(mismatches, 0);
}

// Random operands over the whole format: every exponent, denormals, zeros,
// infinities and NaNs among them, and pairs close enough to cancel.
TEST(SoftArithmeticAgainstX87, RandomOperands) {
  std::mt19937_64 random(20250601);
  auto operand = [&]() -> ExtendedBits {
    std::uint64_t r = random();
    bool negative = (r & 1) != 0;
    switch ((r >> 1) % 16) {
      case 0: return Make(negative, 0, (random() >> 1) >> (random() % 64));  // denormal or zero
      case 1: return Make(negative, kMax, kOne | (random() >> 2) | ((r >> 8) & 1 ? kQuietBit : 1));
      case 2: return Infinity(negative);
      case 3: return Make(negative, static_cast<int>(1 + random() % (kMax - 1)), kOne | random());
      case 4: return Make(negative, static_cast<int>(kMax - 1 - random() % 70), kOne | random());
      case 5: return Make(negative, static_cast<int>(1 + random() % 70), kOne | random());
      default:  // the program's magnitudes: 2^-40 to 2^40
        return Make(negative, static_cast<int>(kBias - 40 + random() % 80), kOne | random());
    }
  };
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    ExtendedBits a = operand();
    ExtendedBits b = operand();
    if (i % 4 == 0) {  // near a: cancellation, ties and equal values
      b = a;
      b.significand += random() % 5 - 2;
      if (ExponentOf(b) != 0) {
        b.significand |= kOne;
      } else {
        b.significand &= ~kOne;
      }
      if ((i & 8) != 0) b = SoftNegate(b);
    }
    ExpectSameOutcomes(a, b, mismatches);
  }
  EXPECT_EQ(mismatches, 0);
}

// The program's own expressions, written once for both types: the Euler
// step, the rotation and projection, the phase and angle steps, the time
// step, the palette's gradients. Their stored results and faults agree.
template <class E>
E Constant(const char* decimal) {
  if constexpr (std::is_same_v<E, Ld>) {
    return X87FromBits(DecimalToExtended(decimal));
  } else {
    return E::FromBits(DecimalToExtended(decimal));
  }
}

struct Stored {
  std::uint64_t values[8] = {};
  unsigned faults = 0;
  bool operator==(const Stored&) const = default;
};

// The program's truncation (the same code for both types).
template <class E>
std::int32_t Trunc(E v) {
  return SoftTruncToInt32(ToBits(v));
}

template <class E>
std::uint32_t F(E v) {
  return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

template <class E>
void ProgramShapes(const float* in, const double* din, std::int16_t length, Stored& out) {
  static const E kTwo31 = Constant<E>("2147483648");
  static const E kPhaseStep = Constant<E>("0.0026");
  static const E kStepScale = Constant<E>("0.02");
  static const E kStepBase = Constant<E>("0.025");
  static const E kFrequency = Constant<E>("0.11");
  static const E kStart = Constant<E>("15.2");
  static const E kCompress = Constant<E>("0.75");
  static const E kJump = Constant<E>("0.33");
  float sigma = 5;
  float rho = 15;
  float beta = 1;
  float X = in[0];
  float Y = in[1];
  float Z = in[2];
  float timeStep = in[3];
  float dX = -static_cast<E>(sigma) * X + static_cast<E>(sigma) * Y;
  float dY = static_cast<E>(rho) * X + Y - static_cast<E>(Z) * X;
  float dZ = -static_cast<E>(beta) * Z + static_cast<E>(X) * Y;
  out.values[0] = F<E>(static_cast<E>(dX) * timeStep + X) | std::uint64_t{F<E>(static_cast<E>(dY) * timeStep + Y)} << 32;
  out.values[1] = F<E>(static_cast<E>(dZ) * timeStep + Z);
  // Rotation and projection: sines and cosines are stored singles.
  float c = in[4];
  float s = in[5];
  float u = static_cast<E>(X) * c - static_cast<E>(Y) * s;
  float w = static_cast<E>(u) * s - (static_cast<E>(in[6]) + Z - 15) * c;
  E divisor = static_cast<E>(w) + 30;
  std::int32_t screen = 0;
  bool onScreen = divisor != 0 && [&] {
    E projected = u / divisor * 600;
    E r = RoundToIntegral(projected);
    if (!(r >= -kTwo31 && r < kTwo31)) return false;
    screen = StoreInt32(r);
    return true;
  }();
  out.values[2] = static_cast<std::uint32_t>(screen) | std::uint64_t{onScreen} << 32;
  // Phase and angle steps, the time step.
  float phase = kPhaseStep + in[7];
  float angle = static_cast<E>(din[0]) / 100 + in[8];
  E sine = static_cast<E>(in[5]);
  float step = sine * sine * kStepScale + kStepBase;
  step = static_cast<E>(step) * 1800 / 3000;
  out.values[3] = F<E>(static_cast<E>(phase)) | std::uint64_t{F<E>(static_cast<E>(angle))} << 32;
  out.values[4] = F<E>(static_cast<E>(step)) | std::uint64_t{F<E>(kFrequency * phase)} << 32;
  out.values[5] = F<E>(static_cast<E>(in[9]) / 10000 + kStart);
  // The palette: double precision colour state, extended sums and steps.
  double increment = (static_cast<E>(din[1]) - din[2]) / length;
  double next = static_cast<E>(din[2]) + increment;
  double compressed = static_cast<E>(din[1]) * kCompress + 16;
  E sum = static_cast<E>(din[1]) + din[2] + din[3];
  out.values[6] = std::bit_cast<std::uint64_t>(next) ^ std::bit_cast<std::uint64_t>(compressed);
  out.values[7] = static_cast<std::uint32_t>(Trunc(static_cast<E>(next))) |
                  std::uint64_t{sum > 90} << 32 | std::uint64_t{static_cast<E>(din[4]) < kJump} << 33;
}

TEST(SoftArithmeticAgainstX87, ProgramExpressions) {
  std::mt19937_64 random(1995);
  std::uniform_real_distribution<float> position(-40, 40);
  std::uniform_real_distribution<float> unit(-1, 1);
  std::uniform_real_distribution<float> step(0.015f, 0.027f);
  std::uniform_real_distribution<float> phase(0, 65536);
  auto randomReal = [&] { return static_cast<double>(random() >> 33) / 2147483648.0; };
  int mismatches = 0;
  for (int i = 0; i < 500000; ++i) {
    float in[10] = {position(random), position(random), position(random) + 20, step(random),
                    unit(random), unit(random), unit(random) * 6, phase(random),
                    static_cast<float>(std::ldexp(1.0, static_cast<int>(random() % 40) - 20) * unit(random)),
                    static_cast<float>(random() % 301)};
    if (i % 16 == 0) in[6] = 15 - in[2] + 30;  // a divisor at or near 0
    if (i % 32 == 0) in[0] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(in[0]) + 1);
    double din[5] = {randomReal(), static_cast<double>(random() % 64) + randomReal(),
                     static_cast<double>(random() % 64), 63 * randomReal(), randomReal()};
    auto length = static_cast<std::int16_t>(8 + random() % 127);
    Stored hard;
    Stored soft;
    hard.faults = Hardware::Faults([&] { ProgramShapes<Ld>(in, din, length, hard); });
    ClearSoftExtendedFaults();
    ProgramShapes<SoftExtended>(in, din, length, soft);
    soft.faults = SoftExtendedFaults();
    if (!(hard == soft) && ++mismatches <= 10) {
      ADD_FAILURE() << "case " << i << ": results differ (x87 faults " << hard.faults << ", software "
                    << soft.faults << ")";
    }
  }
  EXPECT_EQ(mismatches, 0);
}


// Decimal constants: the program's, and random ones of every length and
// exponent, equal the C library's correctly rounded conversion (strtold).
TEST(SoftArithmeticAgainstX87, DecimalConstants) {
  std::vector<std::string> texts = {"0.2", "15.2", "0.11", "0.02", "0.025", "0.0026", "0.105",
                                    "0.151", "0.21", "15.1", "0.75", "0.25", "0.33", "2147483648",
                                    "1e4000", "1e-4000", "1e3961", "1e38", "1e-40", "1e10", "3e9"};
  std::mt19937_64 random(1);
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::to_string(random() % 1000000000);
    if (i % 2 == 0) text += std::to_string(random());  // up to 29 digits
    text.insert(random() % text.size(), ".");
    text += "e" + std::to_string(static_cast<int>(random() % (i % 3 == 0 ? 9800 : 80)) - (i % 3 == 0 ? 4950 : 40));
    texts.push_back(text);
  }
  int mismatches = 0;
  for (const std::string& text : texts) {
    Ld expected = std::strtold(text.c_str(), nullptr);
    if (std::isinf(expected)) {
      EXPECT_THROW(DecimalToExtended(text.c_str()), std::out_of_range) << text;
      continue;
    }
    ExtendedBits got = DecimalToExtended(text.c_str());
    if (!(got == ToBits(expected)) && ++mismatches <= 10) {
      ADD_FAILURE() << text << ": " << Hex(got) << ", strtold " << Hex(expected);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace vimba
