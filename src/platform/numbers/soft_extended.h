// The 80-bit extended type in software, for machines without an x87
// coprocessor: a value type whose arithmetic is the coprocessor's bit for
// bit (platform/numbers/soft_arithmetic.h), used with the same operators
// and conversions as `long double` on the x87.
//
// Mixed with a float, a double or an integer, the other operand is widened
// exactly first; assigning to a float or a double rounds to it. There is no
// conversion from `long double` (a different format on these machines):
// constants are written with the `_ext` suffix (platform/numbers/numbers.h).
// The faults of every operation accumulate in the type's own status flags.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "platform/numbers/extended_bits.h"
#include "platform/numbers/soft_arithmetic.h"

namespace vimba {

// The status flags of the software type: the ArithmeticFault bits recorded
// since the last clear.
unsigned SoftExtendedFaults();
void ClearSoftExtendedFaults();

// Floats, doubles and integers other than bool: the operands widened exactly.
template <class T>
concept ExactlyWidened = std::same_as<T, float> || std::same_as<T, double> ||
                         (std::integral<T> && !std::same_as<T, bool>);

class SoftExtended {
 public:
  // Every conversion in and out is implicit, as long double's are.
  SoftExtended() = default;
  SoftExtended(float v);
  SoftExtended(double v);
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  constexpr SoftExtended(I v)
      : bits_(SoftFromInteger(v < 0, v < 0 ? 0 - static_cast<std::uint64_t>(v)
                                            : static_cast<std::uint64_t>(v))) {}
  SoftExtended(long double) = delete;

  static constexpr SoftExtended FromBits(ExtendedBits bits) {
    SoftExtended v;
    v.bits_ = bits;
    return v;
  }
  constexpr ExtendedBits Bits() const { return bits_; }

  // Stores, rounded to nearest with ties to even.
  operator float() const;
  operator double() const;

  constexpr SoftExtended operator-() const { return FromBits(SoftNegate(bits_)); }

  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  friend bool operator<(SoftExtended a, SoftExtended b);
  friend bool operator<=(SoftExtended a, SoftExtended b);
  friend bool operator==(SoftExtended a, SoftExtended b);
  friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
  friend bool operator>=(SoftExtended a, SoftExtended b) { return b <= a; }

  // With a float, double or integer on either side.
  template <ExactlyWidened T>
  friend SoftExtended operator+(SoftExtended a, T b) { return a + SoftExtended(b); }
  template <ExactlyWidened T>
  friend SoftExtended operator+(T a, SoftExtended b) { return SoftExtended(a) + b; }
  template <ExactlyWidened T>
  friend SoftExtended operator-(SoftExtended a, T b) { return a - SoftExtended(b); }
  template <ExactlyWidened T>
  friend SoftExtended operator-(T a, SoftExtended b) { return SoftExtended(a) - b; }
  template <ExactlyWidened T>
  friend SoftExtended operator*(SoftExtended a, T b) { return a * SoftExtended(b); }
  template <ExactlyWidened T>
  friend SoftExtended operator*(T a, SoftExtended b) { return SoftExtended(a) * b; }
  template <ExactlyWidened T>
  friend SoftExtended operator/(SoftExtended a, T b) { return a / SoftExtended(b); }
  template <ExactlyWidened T>
  friend SoftExtended operator/(T a, SoftExtended b) { return SoftExtended(a) / b; }
  template <ExactlyWidened T>
  friend bool operator<(SoftExtended a, T b) { return a < SoftExtended(b); }
  template <ExactlyWidened T>
  friend bool operator<(T a, SoftExtended b) { return SoftExtended(a) < b; }
  template <ExactlyWidened T>
  friend bool operator>(SoftExtended a, T b) { return SoftExtended(b) < a; }
  template <ExactlyWidened T>
  friend bool operator>(T a, SoftExtended b) { return b < SoftExtended(a); }
  template <ExactlyWidened T>
  friend bool operator<=(SoftExtended a, T b) { return a <= SoftExtended(b); }
  template <ExactlyWidened T>
  friend bool operator<=(T a, SoftExtended b) { return SoftExtended(a) <= b; }
  template <ExactlyWidened T>
  friend bool operator>=(SoftExtended a, T b) { return SoftExtended(b) <= a; }
  template <ExactlyWidened T>
  friend bool operator>=(T a, SoftExtended b) { return b <= SoftExtended(a); }
  template <ExactlyWidened T>
  friend bool operator==(SoftExtended a, T b) { return a == SoftExtended(b); }

 private:
  ExtendedBits bits_;
};

constexpr ExtendedBits ToBits(SoftExtended v) { return v.Bits(); }

// The nearest integral value, ties to even (FRNDINT).
SoftExtended RoundToIntegral(SoftExtended v);

// An integral value stored into a signed 32-bit integer (FIST): -2^31 and an
// invalid operation outside the range.
std::int32_t StoreInt32(SoftExtended integral);

}  // namespace vimba
