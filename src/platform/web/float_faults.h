// Floating-point faults judged from an operation's operands and result.
//
// WebAssembly has no floating-point status flags, and its extended type is
// computed in software. The web build reads the faults of the program's
// arithmetic from each operation instead: these functions say which fault the
// x87 coprocessor would have recorded for the same operation (invalid
// operation, division by zero, overflow), given the operands and the rounded
// result. Quiet NaN operands raise nothing; underflow and inexact results are
// never faults.
#pragma once

#include <cmath>

namespace vimba {

enum FloatFault : unsigned {
  kFaultNone = 0,
  kFaultInvalid = 1,
  kFaultDivideByZero = 2,
  kFaultOverflow = 4,
};

// Addition, subtraction and multiplication: a NaN made from non-NaN operands
// (infinity minus infinity, zero times infinity) is invalid; an infinity made
// from finite operands is an overflow.
template <class T>
unsigned FaultOfArithmetic(T a, T b, T result) {
  if (std::isnan(a) || std::isnan(b)) return kFaultNone;
  if (std::isnan(result)) return kFaultInvalid;
  if (std::isinf(result) && !std::isinf(a) && !std::isinf(b)) return kFaultOverflow;
  return kFaultNone;
}

// Division: zero by zero and infinity by infinity are invalid; a finite
// non-zero value by zero is a division by zero; an infinite quotient of
// finite operands is an overflow.
template <class T>
unsigned FaultOfDivision(T a, T b, T result) {
  if (std::isnan(a) || std::isnan(b)) return kFaultNone;
  if (b == 0) {
    if (a == 0) return kFaultInvalid;
    return std::isinf(a) ? kFaultNone : kFaultDivideByZero;
  }
  return FaultOfArithmetic(a, b, result);
}

// Storing into a narrower type: a finite value that becomes infinite is an overflow.
template <class Wide, class Narrow>
unsigned FaultOfNarrowing(Wide value, Narrow stored) {
  if (std::isnan(value) || std::isinf(value)) return kFaultNone;
  return std::isinf(stored) ? kFaultOverflow : kFaultNone;
}

}  // namespace vimba
