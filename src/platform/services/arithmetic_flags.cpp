// The faults of the program's arithmetic, read from the x87/SSE status flags.
#include <cfenv>

#include "platform/services/numbers.h"

namespace vimba {

// Testing the flags is cheap; clearing them saves and reloads the whole x87
// environment, so they are cleared only when one is set.
void BeginArithmetic() {
  constexpr int kFaults = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
  if (std::fetestexcept(kFaults) != 0) std::feclearexcept(kFaults);
}

void EndArithmetic(CodeLocation where) {
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  if (raised == 0) return;
  // An invalid operation usually follows from an infinity made by one of the
  // other two faults, so those are reported first.
  if (raised & FE_DIVBYZERO) RunTimeError(200, where);
  if (raised & FE_OVERFLOW) RunTimeError(205, where);
  RunTimeError(207, where);
}

}  // namespace vimba
