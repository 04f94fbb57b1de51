// The faults of the program's arithmetic in WebAssembly, which has no status
// flags: the software routines of the extended type record the faults of
// every operation themselves (web/soft_float_faults.h).
#include "platform/services/numbers.h"
#include "platform/web/float_faults.h"
#include "platform/web/soft_float_faults.h"

namespace vimba {

void BeginArithmetic() { ClearSoftFloatFaults(); }

void EndArithmetic(CodeLocation where) {
  unsigned raised = SoftFloatFaults();
  if (raised == kFaultNone) return;
  if (raised & kFaultDivideByZero) RunTimeError(200, where);
  if (raised & kFaultOverflow) RunTimeError(205, where);
  RunTimeError(207, where);
}

}  // namespace vimba
