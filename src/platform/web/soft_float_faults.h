// Floating-point fault flags of the web build, kept in software.
//
// The linker routes the software routines of the extended type (sum,
// difference, product, quotient, and the stores into single and double
// precision) through checks that record their faults here, so the
// program's computing steps find them as the native build finds the
// coprocessor's status flags.
#pragma once

namespace vimba {

void ClearSoftFloatFaults();

// The FloatFault bits recorded since the last clear.
unsigned SoftFloatFaults();

}  // namespace vimba
