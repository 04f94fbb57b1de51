// Number rules of the animation.
//
// Every right-hand side is evaluated in extended precision (the x87 80-bit
// format: 64-bit significand, round to nearest, ties to even) and rounded to
// single or double precision when it is stored. `Extended` is that type, and
// decimal constants of it are written with the `_ext` suffix (0.0026_ext):
// the nearest extended value of the decimal. Invalid operation, division by
// zero and overflow in the program's own arithmetic are fatal run-time errors
// (207, 200, 205); underflow and inexact results pass silently.
//
// Where the x87 exists `Extended` is `long double`, computed by the
// coprocessor; elsewhere it is a software type whose every operation gives
// the coprocessor's bits (numbers/soft_extended.h). Sine and cosine are the
// correctly rounded values on every machine (numbers/extended_sine.h). So
// the animation computes the same bits everywhere.
//
// The faults are found through status flags (the coprocessor's, or the
// software type's own), not through traps: each computing step of the
// program brackets its work with BeginArithmetic and EndArithmetic. Traps
// stay off for the whole process, because display libraries raise
// floating-point exceptions of their own.
#pragma once

#include <cstdint>

#include "platform/numbers/extended_bits.h"
#include "platform/numbers/extended_sine.h"
#include "platform/process/termination.h"

// The one place that chooses: the coprocessor where it exists, unless the
// build asks for the software type (-DVIMBA_SOFT_EXTENDED=ON, to measure or
// test it natively).
#if (defined(__x86_64__) || defined(__i386__)) && !defined(VIMBA_SOFT_EXTENDED)
#include "platform/numbers/x87_extended.h"

namespace vimba {

using Extended = long double;

// Decimal constants: the compiler's conversion, correctly rounded to the
// 64-bit significand (the bits extended_decimal.h makes, as a test checks).
consteval Extended operator""_ext(long double v) { return v; }
consteval Extended operator""_ext(unsigned long long v) { return static_cast<Extended>(v); }

inline Extended FromBits(ExtendedBits bits) { return X87FromBits(bits); }
inline unsigned ArithmeticFaults() { return X87Faults(); }
inline void ClearArithmeticFaults() { ClearX87Faults(); }

}  // namespace vimba
#else
#include "platform/numbers/extended_decimal.h"
#include "platform/numbers/soft_extended.h"

namespace vimba {

using Extended = SoftExtended;

// Decimal constants, converted by the compiler with extended_decimal.h.
consteval Extended operator""_ext(const char* digits) {
  return SoftExtended::FromBits(DecimalToExtended(digits));
}

inline Extended FromBits(ExtendedBits bits) { return SoftExtended::FromBits(bits); }
inline unsigned ArithmeticFaults() { return SoftExtendedFaults(); }
inline void ClearArithmeticFaults() { ClearSoftExtendedFaults(); }

}  // namespace vimba
#endif

namespace vimba {

// Clears the invalid, division-by-zero and overflow flags.
void BeginArithmetic();

// Ends the program with the run-time error of the first fault class whose flag
// is set: 200 (division by zero), 205 (overflow), 207 (invalid operation).
void EndArithmetic(CodeLocation where = Here());

// Rounds to the nearest integer, ties to even, to signed 32-bit. A value
// outside the signed 32-bit range (or not a number) is an invalid operation:
// run-time error 207.
std::int32_t RoundToInt32(Extended v, CodeLocation where = Here());

// Truncates toward zero to signed 32-bit. A value outside the range (or not a
// number) gives -2^31 without any report.
std::int32_t TruncToInt32(Extended v);

// Rounds to nearest, ties to even; false (and nothing stored) when the result
// would leave the signed 32-bit range or `v` is not a number.
inline bool TryRoundToInt32(Extended v, std::int32_t& out) {
  constexpr Extended kTwo31 = 2147483648_ext;
  Extended r = RoundToIntegral(v);
  if (!(r >= -kTwo31 && r < kTwo31)) return false;
  out = StoreInt32(r);
  return true;
}

// An argument of magnitude 2^63 or more (or not a number) cannot be reduced:
// run-time error 207.
inline void CheckReducible(Extended x, const CodeLocation& where) {
  if (ExponentOf(ToBits(x)) - kExtendedBias >= 63) RunTimeError(207, where);
}

// Sine and cosine in radians, extended in and out, correctly rounded.
inline Extended Sine(Extended x, CodeLocation where = Here()) {
  CheckReducible(x, where);
  return FromBits(ExtendedSine(ToBits(x)));
}
inline Extended Cosine(Extended x, CodeLocation where = Here()) {
  CheckReducible(x, where);
  return FromBits(ExtendedCosine(ToBits(x)));
}

}  // namespace vimba
