#include "platform/numbers.h"

#include <cfenv>
#include <cmath>

#include "platform/system.h"
#if defined(__wasm__)
#include "platform/web/float_faults.h"
#include "platform/web/soft_float_faults.h"
#endif

namespace vimba {

namespace {

constexpr Extended kTwo31 = 2147483648.0L;
constexpr Extended kTwo63 = 9223372036854775808.0L;

void CheckReducible(Extended x, const CodeLocation& where) {
  if (!(std::fabs(x) < kTwo63)) RunTimeError(207, where);
}

}  // namespace

#if defined(__wasm__)
// WebAssembly has no status flags: the software routines of the extended type
// record the faults of every operation themselves.
void BeginArithmetic() { ClearSoftFloatFaults(); }

void EndArithmetic(CodeLocation where) {
  unsigned raised = SoftFloatFaults();
  if (raised == kFaultNone) return;
  if (raised & kFaultDivideByZero) RunTimeError(200, where);
  if (raised & kFaultOverflow) RunTimeError(205, where);
  RunTimeError(207, where);
}
#else
void BeginArithmetic() { std::feclearexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); }

void EndArithmetic(CodeLocation where) {
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (raised == 0) return;
  // An invalid operation usually follows from an infinity made by one of the
  // other two faults, so those are reported first.
  if (raised & FE_DIVBYZERO) RunTimeError(200, where);
  if (raised & FE_OVERFLOW) RunTimeError(205, where);
  RunTimeError(207, where);
}
#endif

bool TryRoundToInt32(Extended v, std::int32_t& out) {
  // Current mode, to nearest with ties to even. rintl may raise the inexact
  // flag, which the number rules ignore; nearbyintl would save and restore
  // the whole x87 environment on every call.
  Extended r = std::rintl(v);
  if (!(r >= -kTwo31 && r < kTwo31)) return false;
  out = static_cast<std::int32_t>(r);
  return true;
}

std::int32_t RoundToInt32(Extended v, CodeLocation where) {
  std::int32_t out;
  if (!TryRoundToInt32(v, out)) RunTimeError(207, where);
  return out;
}

std::int32_t TruncToInt32(Extended v) {
  Extended t = std::truncl(v);
  if (!(t >= -kTwo31 && t < kTwo31)) return INT32_MIN;
  return static_cast<std::int32_t>(t);
}

Extended Sine(Extended x, CodeLocation where) {
  CheckReducible(x, where);
  return ::sinl(x);
}

Extended Cosine(Extended x, CodeLocation where) {
  CheckReducible(x, where);
  return ::cosl(x);
}

}  // namespace vimba
