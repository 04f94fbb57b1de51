#include "platform/services/numbers.h"

#include <cmath>

#include "platform/services/termination.h"

namespace vimba {

namespace {

constexpr Extended kTwo31 = 2147483648.0L;

}  // namespace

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

}  // namespace vimba
