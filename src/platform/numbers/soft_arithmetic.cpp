#include "platform/numbers/soft_arithmetic.h"

#include <cstring>
#include <utility>

#include "platform/numbers/extended_rounding.h"
#include "platform/numbers/wide_integer.h"

namespace vimba {

namespace {

// A finite non-zero value: significand * 2^(exponent - 16383 - 63) with the
// significand's top bit set; a denormal's exponent falls below 1.
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked Unpack(ExtendedBits v) {
  int exponent = ExponentOf(v);
  std::uint64_t significand = v.significand;
  if (exponent == 0) {  // a denormal (the coprocessor reads its exponent as 1)
    int shift = LeadingZeros(significand);
    significand <<= shift;
    exponent = 1 - shift;
  }
  return {SignOf(v), exponent, significand};
}

// Encodings the coprocessor refuses as operands (unnormals, pseudo-NaNs and
// pseudo-infinities: an exponent other than 0 with the integer bit clear).
// No operation here makes one.
bool Unsupported(ExtendedBits v) {
  return ExponentOf(v) != 0 && (v.significand & kIntegerBit) == 0;
}

ExtendedBits Quiet(ExtendedBits v) { return {v.significand | kQuietBit, v.signExponent}; }

ExtendedBits Invalid(unsigned& faults) {
  faults |= kFaultInvalid;
  return kIndefinite;
}

// The result of an operation with a NaN operand: the NaN; of a quiet and a
// signalling NaN the quiet one; of two of a kind the one with the larger
// significand, and on a tie the positive one. The result is quiet; a
// signalling NaN is an invalid operation.
ExtendedBits PropagateNaN(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  if (IsSignalling(a) || IsSignalling(b)) faults |= kFaultInvalid;
  if (IsNaN(a) && IsNaN(b)) {
    if (IsSignalling(a) != IsSignalling(b)) return IsSignalling(a) ? b : a;
    if (a.significand != b.significand) return Quiet(b.significand > a.significand ? b : a);
    return Quiet(SignOf(a) ? b : a);
  }
  return Quiet(IsNaN(a) ? a : b);
}

// a + b with b's sign flipped when `negateB`.
ExtendedBits AddSigned(ExtendedBits a, ExtendedBits b, bool negateB, unsigned& faults) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b, faults);
  if (Unsupported(a) || Unsupported(b)) return Invalid(faults);
  bool signA = SignOf(a);
  bool signB = SignOf(b) != negateB;
  if (IsInfinity(a) || IsInfinity(b)) {
    if (IsInfinity(a) && IsInfinity(b) && signA != signB) return Invalid(faults);
    return Infinity(IsInfinity(a) ? signA : signB);
  }
  if (IsZero(b)) return IsZero(a) ? MakeBits(signA && signB, 0, 0) : a;
  if (IsZero(a)) return WithSign(b, signB);

  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  y.negative = signB;
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) {
    std::swap(x, y);
  }
  // 64 bits below the significand hold the smaller operand's shifted bits:
  // enough for a sum, and for a difference, which is exact whenever it has
  // to shift left by more than one bit.
  std::uint64_t high = x.significand;
  std::uint64_t low = 0;
  std::uint64_t yHigh = y.significand;
  std::uint64_t yLow = 0;
  ShiftRightSticky(yHigh, yLow, x.exponent - y.exponent);
  int exponent = x.exponent;
  unsigned carry = 0;  // or borrow
  if (x.negative == y.negative) {
    low = AddWithCarry(low, yLow, carry);
    high = AddWithCarry(high, yHigh, carry);
    if (carry != 0) {
      low = (low >> 1) | (high << 63) | (low & 1);
      high = (high >> 1) | kIntegerBit;
      ++exponent;
    }
  } else {
    low = SubtractWithBorrow(low, yLow, carry);
    high = SubtractWithBorrow(high, yHigh, carry);
    if (high == 0 && low == 0) return MakeBits(false, 0, 0);  // x - x is +0
    int shift = high != 0 ? LeadingZeros(high) : 64 + LeadingZeros(low);
    if (shift >= 64) {
      high = low << (shift - 64);
      low = 0;
    } else if (shift > 0) {
      high = (high << shift) | (low >> (64 - shift));
      low <<= shift;
    }
    exponent -= shift;
  }
  return RoundToExtended(x.negative, exponent, high, low, faults);
}

// Comparison of two non-NaN values: -1, 0 or 1.
int Compare(ExtendedBits a, ExtendedBits b) {
  if (IsZero(a) && IsZero(b)) return 0;
  bool signA = SignOf(a);
  bool signB = SignOf(b);
  if (signA != signB) return signA ? -1 : 1;
  // Same sign: the encodings order the magnitudes (a denormal's significand
  // lies below every normal one's).
  int magnitude = 0;
  if (ExponentOf(a) != ExponentOf(b)) {
    magnitude = ExponentOf(a) < ExponentOf(b) ? -1 : 1;
  } else if (a.significand != b.significand) {
    magnitude = a.significand < b.significand ? -1 : 1;
  }
  return signA ? -magnitude : magnitude;
}

// An IEEE binary format narrower than extended: single or double.
struct Narrow {
  int precision;     // significand bits, the hidden bit included
  int exponentBits;
};

// `v` rounded to the narrow format, as that format's bits.
std::uint64_t StoreNarrow(ExtendedBits v, Narrow format, unsigned& faults) {
  const int fractionBits = format.precision - 1;
  const int maxField = (1 << format.exponentBits) - 1;
  const int bias = maxField >> 1;
  std::uint64_t sign = SignOf(v) ? std::uint64_t{1} << (fractionBits + format.exponentBits) : 0;
  std::uint64_t infinity = sign | (static_cast<std::uint64_t>(maxField) << fractionBits);
  const std::uint64_t quiet = std::uint64_t{1} << (fractionBits - 1);
  if (Unsupported(v)) {  // the narrow format's indefinite: a negative quiet NaN
    faults |= kFaultInvalid;
    return (std::uint64_t{1} << (fractionBits + format.exponentBits)) | infinity | quiet;
  }
  if (IsNaN(v)) {
    if (IsSignalling(v)) faults |= kFaultInvalid;
    // The NaN's leading fraction bits, made quiet.
    std::uint64_t fraction = (v.significand << 1) >> (64 - fractionBits);
    return infinity | fraction | quiet;
  }
  if (IsInfinity(v)) return infinity;
  if (IsZero(v)) return sign;
  Unpacked u = Unpack(v);
  int field = u.exponent - kExtendedBias + bias;
  int shift = 64 - format.precision;
  if (field < 1) {  // a denormal of the narrow format, or zero
    shift += 1 - field;
    field = 0;
  }
  std::uint64_t high = u.significand;
  std::uint64_t low = 0;
  ShiftRightSticky(high, low, shift);
  if (low > kIntegerBit || (low == kIntegerBit && (high & 1) != 0)) ++high;
  const std::uint64_t hidden = std::uint64_t{1} << fractionBits;
  if (field == 0) {
    if ((high & hidden) != 0) field = 1;  // rounded up to the smallest normal
  } else if (high == hidden << 1) {
    high >>= 1;
    ++field;
  }
  if (field >= maxField) {
    faults |= kFaultOverflow;
    return infinity;
  }
  return sign | (static_cast<std::uint64_t>(field) << fractionBits) | (high & (hidden - 1));
}

// The bits of a float or double, and back (std::bit_cast, which not every
// standard library of the targets has yet).
template <class To, class From>
To BitCopy(From from) {
  static_assert(sizeof(To) == sizeof(From));
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

constexpr Narrow kSingle{24, 8};
constexpr Narrow kDouble{53, 11};

// An exact widening of a single or double given as its bits.
ExtendedBits LoadNarrow(std::uint64_t bits, Narrow format, unsigned& faults) {
  const int fractionBits = format.precision - 1;
  const int maxField = (1 << format.exponentBits) - 1;
  const int bias = maxField >> 1;
  bool negative = ((bits >> (fractionBits + format.exponentBits)) & 1) != 0;
  int field = static_cast<int>((bits >> fractionBits) & static_cast<std::uint64_t>(maxField));
  std::uint64_t fraction = bits & ((std::uint64_t{1} << fractionBits) - 1);
  std::uint64_t aligned = fraction << (63 - fractionBits);
  if (field == maxField) {
    if (fraction == 0) return Infinity(negative);
    if ((aligned & kQuietBit) == 0) faults |= kFaultInvalid;  // a signalling NaN
    return MakeBits(negative, kExtendedMaxExponent, kIntegerBit | kQuietBit | aligned);
  }
  if (field == 0) {
    if (fraction == 0) return MakeBits(negative, 0, 0);
    // fraction * 2^(1 - bias - fractionBits), normalized.
    int shift = LeadingZeros(fraction);
    return MakeBits(negative, kExtendedBias + 63 - shift + 1 - bias - fractionBits,
                    fraction << shift);
  }
  return MakeBits(negative, field - bias + kExtendedBias, kIntegerBit | aligned);
}

}  // namespace

ExtendedBits SoftAdd(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  return AddSigned(a, b, false, faults);
}

ExtendedBits SoftSubtract(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  return AddSigned(a, b, true, faults);
}

ExtendedBits SoftMultiply(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b, faults);
  if (Unsupported(a) || Unsupported(b)) return Invalid(faults);
  bool negative = SignOf(a) != SignOf(b);
  if (IsInfinity(a) || IsInfinity(b)) {
    if (IsZero(a) || IsZero(b)) return Invalid(faults);
    return Infinity(negative);
  }
  if (IsZero(a) || IsZero(b)) return MakeBits(negative, 0, 0);
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  Wide p = MultiplyWide(x.significand, y.significand);  // 2^126 <= p < 2^128
  int exponent = x.exponent + y.exponent - kExtendedBias + 1;
  if ((p.high & kIntegerBit) == 0) {
    p.high = (p.high << 1) | (p.low >> 63);
    p.low <<= 1;
    --exponent;
  }
  return RoundToExtended(negative, exponent, p.high, p.low, faults);
}

ExtendedBits SoftDivide(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b, faults);
  if (Unsupported(a) || Unsupported(b)) return Invalid(faults);
  bool negative = SignOf(a) != SignOf(b);
  if (IsInfinity(a)) return IsInfinity(b) ? Invalid(faults) : Infinity(negative);
  if (IsInfinity(b)) return MakeBits(negative, 0, 0);
  if (IsZero(b)) {
    if (IsZero(a)) return Invalid(faults);
    faults |= kFaultDivideByZero;
    return Infinity(negative);
  }
  if (IsZero(a)) return MakeBits(negative, 0, 0);
  Unpacked x = Unpack(a);
  Unpacked y = Unpack(b);
  // A 64-bit quotient in [2^63, 2^64), then 64 more bits of it for rounding;
  // the last remainder tells whether the division was exact.
  int exponent = x.exponent - y.exponent + kExtendedBias;
  Quotient q{};
  if (x.significand < y.significand) {
    q = DivideWide(x.significand, 0, y.significand);
    --exponent;
  } else {
    q = DivideWide(x.significand >> 1, x.significand << 63, y.significand);
  }
  Quotient more = DivideWide(q.remainder, 0, y.significand);
  std::uint64_t low = more.quotient | (more.remainder != 0 ? 1 : 0);
  return RoundToExtended(negative, exponent, q.quotient, low, faults);
}

bool SoftLess(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  if (IsNaN(a) || IsNaN(b) || Unsupported(a) || Unsupported(b)) {
    faults |= kFaultInvalid;
    return false;
  }
  return Compare(a, b) < 0;
}

bool SoftLessOrEqual(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  if (IsNaN(a) || IsNaN(b) || Unsupported(a) || Unsupported(b)) {
    faults |= kFaultInvalid;
    return false;
  }
  return Compare(a, b) <= 0;
}

bool SoftEqual(ExtendedBits a, ExtendedBits b, unsigned& faults) {
  if (IsSignalling(a) || IsSignalling(b) || Unsupported(a) || Unsupported(b)) {
    faults |= kFaultInvalid;
    return false;
  }
  if (IsNaN(a) || IsNaN(b)) return false;
  return Compare(a, b) == 0;
}

ExtendedBits SoftFromFloat(float v, unsigned& faults) {
  return LoadNarrow(BitCopy<std::uint32_t>(v), kSingle, faults);
}

ExtendedBits SoftFromDouble(double v, unsigned& faults) {
  return LoadNarrow(BitCopy<std::uint64_t>(v), kDouble, faults);
}

float SoftToFloat(ExtendedBits v, unsigned& faults) {
  return BitCopy<float>(static_cast<std::uint32_t>(StoreNarrow(v, kSingle, faults)));
}

double SoftToDouble(ExtendedBits v, unsigned& faults) {
  return BitCopy<double>(StoreNarrow(v, kDouble, faults));
}

ExtendedBits SoftRoundToIntegral(ExtendedBits v, unsigned& faults) {
  if (IsNaN(v)) return PropagateNaN(v, v, faults);
  if (Unsupported(v)) return Invalid(faults);
  if (IsInfinity(v) || IsZero(v)) return v;
  Unpacked u = Unpack(v);
  int power = u.exponent - kExtendedBias;  // |v| in [2^power, 2^(power + 1))
  if (power >= 63) return v;               // already whole
  if (power < -1) return MakeBits(u.negative, 0, 0);  // below one half
  int fractionBits = 63 - power;           // 1..64
  std::uint64_t whole = fractionBits == 64 ? 0 : u.significand >> fractionBits;
  std::uint64_t rest = u.significand << (64 - fractionBits);
  if (rest > kIntegerBit || (rest == kIntegerBit && (whole & 1) != 0)) ++whole;
  return SoftFromInteger(u.negative, whole);
}

std::int32_t SoftToInt32(ExtendedBits v, unsigned& faults) {
  if (IsNaN(v) || IsInfinity(v) || Unsupported(v)) {
    faults |= kFaultInvalid;
    return INT32_MIN;
  }
  ExtendedBits r = SoftRoundToIntegral(v, faults);
  if (IsZero(r)) return 0;
  Unpacked u = Unpack(r);
  int power = u.exponent - kExtendedBias;
  std::uint64_t magnitude = power > 31 ? 0 : u.significand >> (63 - power);
  std::uint64_t limit = u.negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (power > 31 || magnitude > limit) {
    faults |= kFaultInvalid;
    return INT32_MIN;
  }
  return static_cast<std::int32_t>(u.negative ? 0 - magnitude : magnitude);
}

std::int32_t SoftTruncToInt32(ExtendedBits v) {
  if (IsNaN(v) || IsInfinity(v) || Unsupported(v)) return INT32_MIN;
  if (IsZero(v)) return 0;
  Unpacked u = Unpack(v);
  int power = u.exponent - kExtendedBias;
  if (power < 0) return 0;
  if (power > 31) return INT32_MIN;
  std::uint64_t magnitude = u.significand >> (63 - power);
  std::uint64_t limit = u.negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (magnitude > limit) return INT32_MIN;
  return static_cast<std::int32_t>(u.negative ? 0 - magnitude : magnitude);
}

}  // namespace vimba
