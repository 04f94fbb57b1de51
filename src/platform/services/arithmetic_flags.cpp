// The faults of the program's arithmetic, read from the x87/SSE status flags.
#include <cfenv>

#include "platform/services/numbers.h"

namespace vimba {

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

}  // namespace vimba
