/*
 * Wraps the extended type's run-time routines so that each operation adds its fault bits to one
 * shared word. A wrapper calls the original first, because the fault is judged from the result as
 * well as the operands. BeginArithmetic clears the word and EndArithmetic reads it, so the bits
 * cover the wrapped operations between the two.
 */
#include "platform/web/soft_float_faults.h"

#include "platform/web/float_faults.h"

namespace vimba {

namespace {
// Bits are or-ed in, so a later faultless operation leaves an earlier fault standing.
unsigned recorded = kFaultNone;
}

void ClearSoftFloatFaults() {
  recorded = kFaultNone;
}
unsigned SoftFloatFaults() {
  return recorded;
}

}  // namespace vimba

// The link wraps these routines of the compiler's run-time library
// (-Wl,--wrap=NAME): every call of NAME comes here, and __real_NAME is the
// original routine.
extern "C" {

long double __real___addtf3(long double, long double);
long double __real___subtf3(long double, long double);
long double __real___multf3(long double, long double);
long double __real___divtf3(long double, long double);
float __real___trunctfsf2(long double);
double __real___trunctfdf2(long double);

long double __wrap___addtf3(long double a, long double b) {
  long double r = __real___addtf3(a, b);
  vimba::recorded |= vimba::FaultOfArithmetic(a, b, r);
  return r;
}

long double __wrap___subtf3(long double a, long double b) {
  long double r = __real___subtf3(a, b);
  vimba::recorded |= vimba::FaultOfArithmetic(a, b, r);
  return r;
}

long double __wrap___multf3(long double a, long double b) {
  long double r = __real___multf3(a, b);
  vimba::recorded |= vimba::FaultOfArithmetic(a, b, r);
  return r;
}

long double __wrap___divtf3(long double a, long double b) {
  long double r = __real___divtf3(a, b);
  // 1 / 0 gives infinity from finite operands, which FaultOfArithmetic would report as overflow;
  // FaultOfDivision tests the zero divisor first.
  vimba::recorded |= vimba::FaultOfDivision(a, b, r);
  return r;
}

float __wrap___trunctfsf2(long double a) {
  float r = __real___trunctfsf2(a);
  vimba::recorded |= vimba::FaultOfNarrowing(a, r);
  return r;
}

double __wrap___trunctfdf2(long double a) {
  double r = __real___trunctfdf2(a);
  vimba::recorded |= vimba::FaultOfNarrowing(a, r);
  return r;
}

}  // extern "C"
