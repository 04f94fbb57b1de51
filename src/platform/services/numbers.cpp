#include "platform/services/numbers.h"

#include <cmath>

#include "platform/services/termination.h"

namespace vimba {

namespace {

constexpr Extended kTwo31 = 2147483648.0L;
constexpr Extended kTwo63 = 9223372036854775808.0L;

void CheckReducible(Extended x, const CodeLocation& where) {
  if (!(std::fabs(x) < kTwo63)) RunTimeError(207, where);
}

}  // namespace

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
