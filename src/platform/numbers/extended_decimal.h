// Decimal constants in the 80-bit extended format: the exact value of the
// decimal written, rounded once to nearest with ties to even, as the x87
// program's compiler made them.
//
// The conversion is constexpr integer arithmetic on the decimal's digits, so
// a constant costs nothing at run time and has the same bits on every
// target. A constant beyond the extended range, or one written with more
// digits or a larger exponent than this converter holds, is not a constant
// expression: the compiler rejects it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>

#include "platform/numbers/extended_bits.h"
#include "platform/numbers/extended_rounding.h"

namespace vimba {

namespace decimal_detail {

// A natural number in 32-bit limbs, least significant first: room for the
// decimal's digits times a power of ten up to 10^4951, or a power of two
// as large, in 21,000 bits.
class Natural {
 public:
  static constexpr int kLimbs = 656;

  constexpr explicit Natural(std::uint32_t v = 0) {
    limb_[0] = v;
    size_ = v != 0 ? 1 : 0;
  }

  constexpr bool IsZero() const { return size_ == 0; }

  // this = this * m + add
  constexpr void MultiplyAdd(std::uint32_t m, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int i = 0; i < size_; ++i) {
      std::uint64_t p = std::uint64_t{limb_[i]} * m + carry;
      limb_[i] = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry != 0) Push(static_cast<std::uint32_t>(carry));
  }

  constexpr int BitLength() const {
    if (size_ == 0) return 0;
    std::uint32_t top = limb_[size_ - 1];
    int bits = 0;
    while (top != 0) {
      top >>= 1;
      ++bits;
    }
    return (size_ - 1) * 32 + bits;
  }

  constexpr bool Bit(int i) const {
    int index = i / 32;
    return index < size_ && ((limb_[index] >> (i % 32)) & 1) != 0;
  }

  // Any bit below bit `i` set?
  constexpr bool AnyBelow(int i) const {
    for (int k = 0; k < i && k < size_ * 32; ++k) {
      if (Bit(k)) return true;
    }
    return false;
  }

  constexpr void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    int words = bits / 32;
    int rest = bits % 32;
    int newSize = size_ + words + 1;
    if (newSize > kLimbs) throw std::out_of_range("decimal constant too large to convert");
    for (int i = newSize - 1; i >= 0; --i) {
      int from = i - words;
      std::uint64_t high = from >= 0 && from < size_ ? limb_[from] : 0;
      std::uint64_t low = from - 1 >= 0 && from - 1 < size_ ? limb_[from - 1] : 0;
      std::uint64_t both = (high << 32) | low;
      limb_[i] = static_cast<std::uint32_t>(both >> (32 - rest));
    }
    size_ = newSize;
    Trim();
  }

  constexpr void ShiftRightOne() {
    for (int i = 0; i < size_; ++i) {
      std::uint32_t next = i + 1 < size_ ? limb_[i + 1] : 0;
      limb_[i] = (limb_[i] >> 1) | (next << 31);
    }
    Trim();
  }

  friend constexpr int Compare(const Natural& a, const Natural& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i] ? -1 : 1;
    }
    return 0;
  }

  // this -= b, for b <= this.
  constexpr void Subtract(const Natural& b) {
    std::int64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      std::int64_t d = std::int64_t{limb_[i]} - (i < b.size_ ? b.limb_[i] : 0) - borrow;
      borrow = d < 0 ? 1 : 0;
      limb_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    Trim();
  }

  // The 64 bits below bit `top` (exclusive), counting from the top.
  constexpr std::uint64_t BitsBelow(int top) const {
    std::uint64_t v = 0;
    for (int i = top - 1; i >= top - 64; --i) v = (v << 1) | (i >= 0 && Bit(i) ? 1 : 0);
    return v;
  }

 private:
  constexpr void Push(std::uint32_t v) {
    if (size_ == kLimbs) throw std::out_of_range("decimal constant too large to convert");
    limb_[size_++] = v;
  }
  constexpr void Trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, kLimbs> limb_{};
  int size_ = 0;
};

constexpr Natural PowerOfTen(int n) {
  Natural p(1);
  for (; n >= 9; n -= 9) p.MultiplyAdd(1000000000u, 0);
  for (; n > 0; --n) p.MultiplyAdd(10u, 0);
  return p;
}

// digits * 10^power, rounded to the extended format.
constexpr ExtendedBits ToExtended(Natural digits, int power) {
  unsigned faults = 0;
  ExtendedBits result{};
  if (digits.IsZero()) return result;
  if (power >= 0) {
    // An integer: its top 64 bits, and the next 64 with a sticky bit for the rest.
    for (; power >= 9; power -= 9) digits.MultiplyAdd(1000000000u, 0);
    for (; power > 0; --power) digits.MultiplyAdd(10u, 0);
    int length = digits.BitLength();
    std::uint64_t high = digits.BitsBelow(length);
    std::uint64_t low = digits.BitsBelow(length - 64);
    if (digits.AnyBelow(length - 128)) low |= 1;
    result = RoundToExtended(false, length - 1 + kExtendedBias, high, low, faults);
  } else {
    // digits / 10^-power, scaled by 2^shift so that the quotient has 65 or
    // 66 bits (a 64-bit significand and at least one bit below it), by long
    // division one quotient bit at a time; the remainder is the sticky bit.
    Natural divisor = PowerOfTen(-power);
    int shift = 65 + divisor.BitLength() - digits.BitLength();
    if (shift >= 0) {
      digits.ShiftLeft(shift);
    } else {
      divisor.ShiftLeft(-shift);
    }
    divisor.ShiftLeft(65);
    std::uint64_t high = 0;  // quotient bits 64 and 65
    std::uint64_t low = 0;   // quotient bits 0..63
    for (int bit = 65; bit >= 0; --bit) {
      if (Compare(digits, divisor) >= 0) {
        digits.Subtract(divisor);
        if (bit >= 64) {
          high |= std::uint64_t{1} << (bit - 64);
        } else {
          low |= std::uint64_t{1} << bit;
        }
      }
      divisor.ShiftRightOne();
    }
    // The value is quotient * 2^-shift: normalize the quotient's leading bit
    // (bit 64 or 65) to the top of `high`.
    int lead = high >= 2 ? 65 : 64;
    int left = 127 - lead;
    high = (high << left) | (low >> (64 - left));
    low <<= left;
    if (!digits.IsZero()) low |= 1;
    int exponent = kExtendedBias + lead - shift;
    result = RoundToExtended(false, exponent, high, low, faults);
  }
  if (faults != 0) throw std::out_of_range("decimal constant beyond the extended range");
  return result;
}

}  // namespace decimal_detail

// A decimal literal's characters ("0.0026", "15", "1e-3", digit separators
// allowed) as an extended value. Hexadecimal and other forms are rejected.
constexpr ExtendedBits DecimalToExtended(const char* text) {
  decimal_detail::Natural digits;
  int power = 0;
  int significant = 0;
  bool point = false;
  bool anyDigit = false;
  const char* p = text;
  for (; *p != '\0' && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '\'') continue;
    if (*p == '.' && !point) {
      point = true;
      continue;
    }
    if (*p < '0' || *p > '9') throw std::invalid_argument("not a decimal constant");
    anyDigit = true;
    if (significant == 0 && *p == '0') {
      if (point) --power;
      continue;
    }
    if (++significant > 1000) throw std::out_of_range("decimal constant with too many digits");
    digits.MultiplyAdd(10u, static_cast<std::uint32_t>(*p - '0'));
    if (point) --power;
  }
  if (!anyDigit) throw std::invalid_argument("not a decimal constant");
  if (*p != '\0') {
    ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int exponent = 0;
    bool any = false;
    for (; *p != '\0'; ++p) {
      if (*p == '\'') continue;
      if (*p < '0' || *p > '9') throw std::invalid_argument("not a decimal constant");
      any = true;
      if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
    }
    if (!any) throw std::invalid_argument("not a decimal constant");
    power += negative ? -exponent : exponent;
  }
  // 10^4951 is past the largest extended value, 10^-4951 below half the
  // smallest denormal, whatever the digits: their values overflow or round
  // to zero, and the converter need not hold the power.
  if (digits.IsZero()) return {};
  int magnitude = power + significant;  // the value lies below 10^magnitude
  if (magnitude > 4933) throw std::out_of_range("decimal constant beyond the extended range");
  if (magnitude < -4951) return {};
  return decimal_detail::ToExtended(digits, power);
}

}  // namespace vimba
