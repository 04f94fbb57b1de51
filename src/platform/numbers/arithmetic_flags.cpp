// The faults of the program's arithmetic, read from the extended type's
// status flags.
#include "platform/numbers/numbers.h"

namespace vimba {

void BeginArithmetic() { ClearArithmeticFaults(); }

void EndArithmetic(CodeLocation where) {
  unsigned raised = ArithmeticFaults();
  if (raised == kFaultNone) return;
  // An invalid operation usually follows from an infinity made by one of the
  // other two faults, so those are reported first.
  if ((raised & kFaultDivideByZero) != 0) RunTimeError(200, where);
  if ((raised & kFaultOverflow) != 0) RunTimeError(205, where);
  RunTimeError(207, where);
}

}  // namespace vimba
