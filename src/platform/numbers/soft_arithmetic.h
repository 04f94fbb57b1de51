// The x87 coprocessor's arithmetic on the 80-bit extended format, in
// software: what its FADD, FSUB, FMUL, FDIV, FCHS, FCOM/FUCOM, FRNDINT,
// FILD, FLD and FST/FIST instructions do with the control word Linux sets
// (64-bit precision, rounding to nearest with ties to even, every exception
// masked).
//
// Every result is the exact value rounded once to the destination format.
// Results too small for the normal range become denormals (gradual
// underflow) or zero, silently; results too large become infinities and
// record an overflow. An invalid operation (infinity minus infinity, zero
// times infinity, zero by zero, infinity by infinity, a signalling NaN
// operand, an ordered comparison with a NaN, an integer store out of range)
// gives the default NaN or the integer indefinite and records it; a
// non-zero finite value divided by zero gives an infinity and records a
// division by zero. A NaN operand gives a NaN result as the coprocessor
// chooses it: the NaN operand, or of two the one with the larger
// significand, made quiet.
//
// Faults accumulate in `faults` (ArithmeticFault bits) until the caller
// clears them, like the coprocessor's sticky status flags.
#pragma once

#include <cstdint>

#include "platform/numbers/extended_bits.h"

namespace vimba {

ExtendedBits SoftAdd(ExtendedBits a, ExtendedBits b, unsigned& faults);
ExtendedBits SoftSubtract(ExtendedBits a, ExtendedBits b, unsigned& faults);
ExtendedBits SoftMultiply(ExtendedBits a, ExtendedBits b, unsigned& faults);
ExtendedBits SoftDivide(ExtendedBits a, ExtendedBits b, unsigned& faults);

// The sign flipped, NaNs included; never a fault.
constexpr ExtendedBits SoftNegate(ExtendedBits a) {
  return {a.significand, static_cast<std::uint16_t>(a.signExponent ^ 0x8000)};
}

// Comparisons. Less and LessOrEqual are ordered (FCOM): a NaN operand makes
// them false and records an invalid operation. Equal is unordered (FUCOM):
// false for NaNs, invalid only for a signalling one.
bool SoftLess(ExtendedBits a, ExtendedBits b, unsigned& faults);
bool SoftLessOrEqual(ExtendedBits a, ExtendedBits b, unsigned& faults);
bool SoftEqual(ExtendedBits a, ExtendedBits b, unsigned& faults);

// Exact conversions in (FLD of a single or double, FILD). A signalling NaN
// becomes quiet and records an invalid operation.
ExtendedBits SoftFromFloat(float v, unsigned& faults);
ExtendedBits SoftFromDouble(double v, unsigned& faults);
constexpr ExtendedBits SoftFromInteger(bool negative, std::uint64_t magnitude) {
  if (magnitude == 0) return MakeBits(negative, 0, 0);
  int shift = 0;
  while ((magnitude & kIntegerBit) == 0) {
    magnitude <<= 1;
    ++shift;
  }
  return MakeBits(negative, kExtendedBias + 63 - shift, magnitude);
}

// Stores into single and double precision (FST m32, FST m64), rounded to
// nearest with ties to even.
float SoftToFloat(ExtendedBits v, unsigned& faults);
double SoftToDouble(ExtendedBits v, unsigned& faults);

// The nearest integral value, ties to even (FRNDINT); a signalling NaN
// records an invalid operation.
ExtendedBits SoftRoundToIntegral(ExtendedBits v, unsigned& faults);

// Store into a signed 32-bit integer, rounded to nearest with ties to even
// (FIST m32). A value that rounds outside the range, an infinity or a NaN
// gives the integer indefinite, -2^31, and records an invalid operation.
std::int32_t SoftToInt32(ExtendedBits v, unsigned& faults);

// Truncation toward zero into a signed 32-bit integer; -2^31 for a value
// outside the range or a NaN, never a fault.
std::int32_t SoftTruncToInt32(ExtendedBits v);

}  // namespace vimba
