// The x87 80-bit extended format, as bits: a 64-bit significand with an
// explicit integer bit, a 15-bit exponent biased by 16383 and a sign.
//
//   exponent 1..32766   normal: value = significand * 2^(exponent - 16383 - 63),
//                       integer bit (bit 63) set
//   exponent 0          zero (significand 0) or denormal: value =
//                       significand * 2^(1 - 16383 - 63), integer bit clear
//   exponent 32767      infinity (significand 2^63) or NaN (any other
//                       significand with the integer bit set; quiet when
//                       bit 62 is set as well)
//
// Both extended types, the coprocessor's and the software one, are read and
// written through this form; the sine works on it.
#pragma once

#include <cstdint>

namespace vimba {

struct ExtendedBits {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;  // bit 15 the sign, bits 0..14 the biased exponent

  constexpr bool operator==(const ExtendedBits&) const = default;
};

inline constexpr int kExtendedBias = 16383;
inline constexpr int kExtendedMaxExponent = 32767;  // infinities and NaNs
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
// The x87's default NaN ("real indefinite"), the result of an invalid operation.
inline constexpr ExtendedBits kIndefinite{kIntegerBit | kQuietBit, 0xFFFF};

constexpr bool SignOf(ExtendedBits v) { return (v.signExponent & 0x8000) != 0; }
constexpr int ExponentOf(ExtendedBits v) { return v.signExponent & 0x7FFF; }
constexpr bool IsNaN(ExtendedBits v) {
  return ExponentOf(v) == kExtendedMaxExponent && (v.significand << 1) != 0;
}
constexpr bool IsInfinity(ExtendedBits v) {
  return ExponentOf(v) == kExtendedMaxExponent && (v.significand << 1) == 0;
}
constexpr bool IsZero(ExtendedBits v) { return ExponentOf(v) == 0 && v.significand == 0; }
constexpr bool IsSignalling(ExtendedBits v) { return IsNaN(v) && (v.significand & kQuietBit) == 0; }
constexpr ExtendedBits WithSign(ExtendedBits v, bool negative) {
  return {v.significand,
          static_cast<std::uint16_t>((v.signExponent & 0x7FFF) | (negative ? 0x8000 : 0))};
}
constexpr ExtendedBits MakeBits(bool negative, int exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0))};
}
constexpr ExtendedBits Infinity(bool negative) {
  return MakeBits(negative, kExtendedMaxExponent, kIntegerBit);
}

// The floating-point faults the program's run-time errors report, as the
// coprocessor's status flags record them: an invalid operation, a division
// of a non-zero value by zero, an overflow. Underflow and inexact results
// are never faults.
enum ArithmeticFault : unsigned {
  kFaultNone = 0,
  kFaultInvalid = 1,
  kFaultDivideByZero = 2,
  kFaultOverflow = 4,
};

}  // namespace vimba
