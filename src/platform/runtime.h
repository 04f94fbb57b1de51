// Start-up of the run-time services, before the program's first statement:
// the run-time core (standard streams, break handling), the command line, the
// floating-point settings, the text console and the graphics library.
#pragma once

namespace vimba {

// Makes the run-time ready. Ends the program itself for --help, --version
// (status 0) and a bad command line or output path (status 2).
void StartRunTime(int argc, char** argv);

}  // namespace vimba
