/*
 * Passes the operands' raw bits to the soft arithmetic and wraps the result, handing one shared
 * fault word by reference to each call. To check a computation, clear the word before it and read
 * it after, since faults from earlier operations stay set.
 */
#include "platform/numbers/soft_extended.h"

namespace vimba {

namespace {

// Not locked or per thread, so operations must not run on two threads at once.
unsigned faults = kFaultNone;

}  // namespace

unsigned SoftExtendedFaults() { return faults; }
void ClearSoftExtendedFaults() { faults = kFaultNone; }

SoftExtended::SoftExtended(float v) : bits_(SoftFromFloat(v, faults)) {}
SoftExtended::SoftExtended(double v) : bits_(SoftFromDouble(v, faults)) {}

// Const covers only the value: narrowing 1e300 gives infinity and records an overflow.
SoftExtended::operator float() const { return SoftToFloat(bits_, faults); }
SoftExtended::operator double() const { return SoftToDouble(bits_, faults); }

SoftExtended operator+(SoftExtended a, SoftExtended b) {
  return SoftExtended::FromBits(SoftAdd(a.bits_, b.bits_, faults));
}
SoftExtended operator-(SoftExtended a, SoftExtended b) {
  return SoftExtended::FromBits(SoftSubtract(a.bits_, b.bits_, faults));
}
SoftExtended operator*(SoftExtended a, SoftExtended b) {
  return SoftExtended::FromBits(SoftMultiply(a.bits_, b.bits_, faults));
}
SoftExtended operator/(SoftExtended a, SoftExtended b) {
  return SoftExtended::FromBits(SoftDivide(a.bits_, b.bits_, faults));
}
bool operator<(SoftExtended a, SoftExtended b) { return SoftLess(a.bits_, b.bits_, faults); }
// Not !(b < a), which would be true for a NaN.
bool operator<=(SoftExtended a, SoftExtended b) { return SoftLessOrEqual(a.bits_, b.bits_, faults); }
bool operator==(SoftExtended a, SoftExtended b) { return SoftEqual(a.bits_, b.bits_, faults); }

SoftExtended RoundToIntegral(SoftExtended v) {
  return SoftExtended::FromBits(SoftRoundToIntegral(v.Bits(), faults));
}
// Fractions round here too: 2.5 gives 2, 3.5 gives 4.
std::int32_t StoreInt32(SoftExtended integral) { return SoftToInt32(integral.Bits(), faults); }

}  // namespace vimba
