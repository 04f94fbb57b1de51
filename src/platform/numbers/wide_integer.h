// Unsigned 64-bit words multiplied into and divided out of 128 bits, the
// steps the software extended type and the sine are built from.
//
// Where the compiler has a 128-bit integer type the words go through it;
// elsewhere (32-bit targets) through 32-bit halves. Both are exact integer
// arithmetic, so every target gets the same bits. Everything here is
// constexpr: decimal constants and the sine's coefficients are made by the
// compiler from the same code that runs at run time.
#pragma once

#include <bit>
#include <cstdint>

namespace vimba {

#if defined(__SIZEOF_INT128__)
__extension__ using Uint128 = unsigned __int128;  // a GNU extension, as -Wpedantic notes
#endif

struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

// The full 128-bit product of two words.
constexpr Wide MultiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  Uint128 p = static_cast<Uint128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
#endif
}

struct Quotient {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// (high * 2^64 + low) / divisor, for high < divisor (the quotient fits a word).
constexpr Quotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if defined(__SIZEOF_INT128__)
  Uint128 n = (static_cast<Uint128>(high) << 64) | low;
  return {static_cast<std::uint64_t>(n / divisor), static_cast<std::uint64_t>(n % divisor)};
#else
  // One quotient bit per step: the remainder stays below the divisor, and a
  // remainder with its top bit set is larger than any divisor after the shift.
  std::uint64_t q = 0;
  for (int i = 63; i >= 0; --i) {
    bool carry = (high >> 63) != 0;
    high = (high << 1) | ((low >> i) & 1);
    q <<= 1;
    if (carry || high >= divisor) {
      high -= divisor;
      q |= 1;
    }
  }
  return {q, high};
#endif
}

// a + b + carry into a word, the carry out in `carry`.
constexpr std::uint64_t AddWithCarry(std::uint64_t a, std::uint64_t b, unsigned& carry) {
  std::uint64_t s = a + b;
  unsigned c = s < a ? 1u : 0u;
  std::uint64_t t = s + carry;
  c += t < s ? 1u : 0u;
  carry = c;
  return t;
}

// a - b - borrow into a word, the borrow out in `borrow`.
constexpr std::uint64_t SubtractWithBorrow(std::uint64_t a, std::uint64_t b, unsigned& borrow) {
  std::uint64_t d = a - b;
  unsigned c = a < b ? 1u : 0u;
  std::uint64_t t = d - borrow;
  c += d < borrow ? 1u : 0u;
  borrow = c;
  return t;
}

constexpr int LeadingZeros(std::uint64_t v) { return std::countl_zero(v); }

}  // namespace vimba
