// Start-up of the run-time services, before the program's first statement:
// the standard streams, the command line and the output files it names, the
// graphics library's display, driver folders and frame observers, the
// interrupts, the floating-point settings and the text console.
#pragma once

namespace vimba {

// Makes the run-time ready. Ends the program itself for --help, --version
// (status 0) and a bad command line or output path (status 2).
void StartRunTime(int argc, char** argv);

}  // namespace vimba
