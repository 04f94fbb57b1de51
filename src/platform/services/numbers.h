// Number rules of the animation.
//
// Every right-hand side is evaluated in extended precision (the x87 80-bit
// format: 64-bit significand, round to nearest, ties to even) and rounded to
// single or double precision when it is stored. `Extended` is that type.
// Invalid operation, division by zero and overflow in the program's own
// arithmetic are fatal run-time errors (207, 200, 205); underflow and inexact
// results pass silently.
//
// The faults are found through the floating-point status flags, not through
// traps: each computing step of the program brackets its work with
// BeginArithmetic and EndArithmetic. Traps stay off for the whole process,
// because display libraries raise floating-point exceptions of their own.
//
// In WebAssembly the extended type is IEEE quadruple precision computed in
// software (113-bit significand, the same exponent range), and its sine and
// cosine are computed in double precision. Results stored as single or double
// agree with the x87 ones except when a value lies within about 2^-53 of a
// rounding boundary of its store. There are no status flags: the software
// routines record the same three faults from their operands and results.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/services/termination.h"

namespace vimba {

using Extended = long double;

#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the animation's arithmetic needs the x87 80-bit extended type");
#endif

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
  // Current mode, to nearest with ties to even. rintl may raise the inexact
  // flag, which the number rules ignore; nearbyintl would save and restore
  // the whole x87 environment on every call.
  constexpr Extended kTwo31 = 2147483648.0L;
  Extended r = std::rintl(v);
  if (!(r >= -kTwo31 && r < kTwo31)) return false;
  out = static_cast<std::int32_t>(r);
  return true;
}

// An argument of magnitude 2^63 or more cannot be reduced: run-time error 207.
inline void CheckReducible(Extended x, const CodeLocation& where) {
  constexpr Extended kTwo63 = 9223372036854775808.0L;
  if (!(std::fabs(x) < kTwo63)) RunTimeError(207, where);
}

// Sine and cosine in radians, extended in and out. They are inline, so that a
// sine and a cosine of the same angle are computed together (sincosl).
inline Extended Sine(Extended x, CodeLocation where = Here()) {
  CheckReducible(x, where);
  return ::sinl(x);
}
inline Extended Cosine(Extended x, CodeLocation where = Here()) {
  CheckReducible(x, where);
  return ::cosl(x);
}

}  // namespace vimba
