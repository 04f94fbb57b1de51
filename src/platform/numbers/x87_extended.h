// The x87 coprocessor's extended type, `long double` on x86-64 and i386: its
// bits, the two instructions the number rules name (FRNDINT, FIST), and its
// status flags.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/numbers/extended_bits.h"

namespace vimba {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 extended type has a 64-bit significand");

inline ExtendedBits ToBits(long double v) {
  ExtendedBits bits;
  std::memcpy(&bits.significand, &v, sizeof bits.significand);
  std::memcpy(&bits.signExponent, reinterpret_cast<const char*>(&v) + 8, sizeof bits.signExponent);
  return bits;
}

inline long double X87FromBits(ExtendedBits bits) {
  long double v = 0;
  std::memcpy(&v, &bits.significand, sizeof bits.significand);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &bits.signExponent, sizeof bits.signExponent);
  return v;
}

// The nearest integral value, ties to even (FRNDINT, the current mode). rintl
// may raise the inexact flag, which the number rules ignore; nearbyintl would
// save and restore the whole x87 environment on every call.
inline long double RoundToIntegral(long double v) { return std::rintl(v); }

// An integral value in the signed 32-bit range, stored (FIST): storing it in
// the current rounding mode gives the same integer as a truncating conversion,
// without the two control-word loads that conversion costs.
inline std::int32_t StoreInt32(long double integral) {
  std::int32_t out;
  asm("fistpl %0" : "=m"(out) : "t"(integral) : "st");
  return out;
}

// The coprocessor's (and SSE's) status flags, as ArithmeticFault bits.
inline unsigned X87Faults() {
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return ((raised & FE_INVALID) != 0 ? kFaultInvalid : 0u) |
         ((raised & FE_DIVBYZERO) != 0 ? kFaultDivideByZero : 0u) |
         ((raised & FE_OVERFLOW) != 0 ? kFaultOverflow : 0u);
}

// Testing the flags is cheap; clearing them saves and reloads the whole x87
// environment, so they are cleared only when one is set.
inline void ClearX87Faults() {
  constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  if (std::fetestexcept(kFaults) != 0) std::feclearexcept(kFaults);
}

}  // namespace vimba
