// The extended type where no x87 coprocessor exists (aarch64, riscv64, the
// web page's WebAssembly): the software type, bit for bit the coprocessor's
// arithmetic, with its own status flags. Included by numbers.h alone.
#pragma once

#include <cstdint>

#include "platform/services/extended_bits.h"
#include "platform/services/extended_decimal.h"
#include "platform/services/soft_extended.h"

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
