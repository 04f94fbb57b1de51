// Termination: the one way out of the program.
//
// Every end of the program, normal or fatal, passes through ExitProgram. It
// runs the exit prelude (process/exit_hooks.h: restore the terminal, finish
// a recording, flush the standard streams) and ends the process with the
// given status. The program itself never cleans up on a fatal path; only the
// platform restores what the platform changed.
#pragma once

#include <string_view>

namespace vimba {

// A place in the program's source, for the run-time error line.
struct CodeLocation {
  const char* file;
  unsigned line;
};

// The caller's location, when used as a default argument:
// `void F(CodeLocation where = Here())`.
constexpr CodeLocation Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
  return {file, line};
}

// Ends the program at once with `status` (0..255). Prints nothing. A normal
// end (status 0) first runs the end-of-run hold (process/exit_hooks.h).
// A normal end after an output the user asked for failed (a recording on a
// disk that filled, even while the exit prelude finished it) gives status 2.
[[noreturn]] void ExitProgram(int status);

// ExitProgram without the end-of-run hold, for an end that whoever asked for
// it wants at once: a screensaver hack that its daemon stops.
[[noreturn]] void ExitProgramWithoutHold(int status);

// Fatal run-time error: writes "Runtime error NNN at SSSS:OOOO." and CR LF on
// standard output and ends with exit status `number`. The code location names
// the source file (SSSS) and line (OOOO) that detected the error.
[[noreturn]] void RunTimeError(int number,
                               CodeLocation where = Here());

// The report line itself, without the line end, e.g. "Runtime error 207 at 1A2B:0040.".
std::string_view FormatRunTimeError(int number, const CodeLocation& where, char (&buf)[40]);

}  // namespace vimba
