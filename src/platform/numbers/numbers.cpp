/*
 * Converts extended values to 32-bit integers, by checked rounding or bit-level truncation.
 */
#include "platform/numbers/numbers.h"

#include "platform/numbers/soft_arithmetic.h"
#include "platform/process/termination.h"

namespace vimba {

std::int32_t RoundToInt32(Extended v, CodeLocation where) {
  std::int32_t out;
  // A failure leaves `out` unset, so RunTimeError must not return.
  if (!TryRoundToInt32(v, out)) RunTimeError(207, where);
  return out;
}

std::int32_t TruncToInt32(Extended v) { return SoftTruncToInt32(ToBits(v)); }

}  // namespace vimba
