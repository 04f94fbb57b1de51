// Sine and cosine of an extended value, correctly rounded: the exact sine
// (cosine) of the argument, rounded once to the 64-bit significand, to
// nearest with ties to even. The result is defined by mathematics alone,
// so every target, with or without the x87, computes the same bits.
//
// The argument is reduced by pi/2 exactly (2/pi to over 2000 bits, in
// integer arithmetic), the series are summed in 128-bit fixed point with a
// bound on the error, and when that bound leaves the rounding undecided the
// same is done again with 256, 512, 1024 and 2048 bits.
//
// Arguments of magnitude 2^63 and more, infinities and NaNs cannot be
// reduced: they give the default NaN (the program checks them first).
#pragma once

#include <array>
#include <cstdint>

#include "platform/numbers/extended_bits.h"

namespace vimba {

ExtendedBits ExtendedSine(ExtendedBits x);
ExtendedBits ExtendedCosine(ExtendedBits x);

// How many passes of increasing precision the last call needed (1 for the
// 128-bit pass, 0 when none was needed): for tests and measurements.
int ExtendedSinePasses();

// The same, starting with pass `firstPass` (0 the 128-bit pass, 4 the last,
// 2048-bit one): for the tests of the wider passes.
ExtendedBits ExtendedSineOrCosineFromPass(ExtendedBits x, bool sine, int firstPass);

// The constants, most significant word first: the fraction 2/pi, and pi/2 - 1,
// both truncated (tests check them against pi computed afresh).
inline constexpr int kTwoOverPiWords = 34;
inline constexpr int kHalfPiWords = 32;
extern const std::array<std::uint64_t, kTwoOverPiWords> kTwoOverPi;
extern const std::array<std::uint64_t, kHalfPiWords> kHalfPiMinusOne;

}  // namespace vimba
