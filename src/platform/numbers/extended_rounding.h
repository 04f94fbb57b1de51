// Rounding an exact result to the 80-bit extended format, to nearest with
// ties to even: the one rounding step that every software operation, every
// decimal constant and the sine end with.
#pragma once

#include <cstdint>

#include "platform/numbers/extended_bits.h"

namespace vimba {

// (high, low) as one 128-bit number shifted right by n bits; the bits
// shifted out leave a 1 in bit 0 of `low` (the sticky bit) when any was set,
// which is all that rounding to nearest needs to know of them.
constexpr void ShiftRightSticky(std::uint64_t& high, std::uint64_t& low, int n) {
  if (n <= 0) return;
  if (n < 64) {
    std::uint64_t sticky = (low << (64 - n)) != 0 ? 1 : 0;
    low = (low >> n) | (high << (64 - n)) | sticky;
    high >>= n;
  } else if (n < 128) {
    int k = n - 64;
    std::uint64_t sticky = (low != 0 || (k > 0 && (high << (64 - k)) != 0)) ? 1 : 0;
    low = (k == 0 ? high : high >> k) | sticky;
    high = 0;
  } else {
    low = (high | low) != 0 ? 1 : 0;
    high = 0;
  }
}

// The value (high + low / 2^64) * 2^(exponent - 16383 - 63), high with its
// top bit set, rounded to the extended format. `exponent` may lie outside
// the format: below 1 the result is denormalized first and rounded once at
// the denormal's last bit (gradual underflow, no fault); a result that
// reaches 32767 after rounding is an infinity and records an overflow.
constexpr ExtendedBits RoundToExtended(bool negative, int exponent, std::uint64_t high,
                                       std::uint64_t low, unsigned& faults) {
  if (exponent < 1) {
    ShiftRightSticky(high, low, 1 - exponent);
    exponent = 0;
  }
  bool up = low > kIntegerBit || (low == kIntegerBit && (high & 1) != 0);
  if (up) {
    ++high;
    if (high == 0) {  // 0xFFFF...F + 1: the next binade
      high = kIntegerBit;
      ++exponent;
    } else if (exponent == 0 && (high & kIntegerBit) != 0) {
      exponent = 1;  // the largest denormal rounded up to the smallest normal
    }
  }
  if (exponent >= kExtendedMaxExponent) {
    faults |= kFaultOverflow;
    return Infinity(negative);
  }
  return MakeBits(negative, exponent, high);
}

}  // namespace vimba
