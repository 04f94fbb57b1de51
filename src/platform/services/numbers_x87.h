// The extended type where the x87 coprocessor exists (x86-64, i386):
// `long double`, computed by the coprocessor, its faults read from its status
// flags. Included by numbers.h alone.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/services/extended_bits.h"

namespace vimba {

using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "the x87 extended type has a 64-bit significand");

// Decimal constants: the compiler's conversion, correctly rounded to the
// 64-bit significand (the same bits as extended_decimal.h makes, which a test
// checks).
consteval Extended operator""_ext(long double v) { return v; }
consteval Extended operator""_ext(unsigned long long v) { return static_cast<Extended>(v); }

inline ExtendedBits ToBits(Extended v) {
  ExtendedBits bits;
  std::memcpy(&bits.significand, &v, sizeof bits.significand);
  std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&v) + 8, sizeof bits.signExponent);
  return bits;
}

inline Extended FromBits(ExtendedBits bits) {
  Extended v = 0;
  std::memcpy(&v, &bits.significand, sizeof bits.significand);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &bits.signExponent, sizeof bits.signExponent);
  return v;
}

// The nearest integral value, ties to even (FRNDINT, the current mode). rintl
// may raise the inexact flag, which the number rules ignore; nearbyintl would
// save and restore the whole x87 environment on every call.
inline Extended RoundToIntegral(Extended v) { return std::rintl(v); }

// An integral value in the signed 32-bit range, stored (FIST): storing it in
// the current rounding mode gives the same integer as a truncating conversion,
// without the two control-word loads that conversion costs.
inline std::int32_t StoreInt32(Extended integral) {
  std::int32_t out;
  asm("fistpl %0" : "=m"(out) : "t"(integral) : "st");
  return out;
}

// The coprocessor's (and SSE's) status flags, as ArithmeticFault bits.
inline unsigned ArithmeticFaults() {
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return ((raised & FE_INVALID) != 0 ? kFaultInvalid : 0u) |
         ((raised & FE_DIVBYZERO) != 0 ? kFaultDivideByZero : 0u) |
         ((raised & FE_OVERFLOW) != 0 ? kFaultOverflow : 0u);
}

// Testing the flags is cheap; clearing them saves and reloads the whole x87
// environment, so they are cleared only when one is set.
inline void ClearArithmeticFaults() {
  constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  if (std::fetestexcept(kFaults) != 0) std::feclearexcept(kFaults);
}

}  // namespace vimba
