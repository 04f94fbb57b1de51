// The break key (Ctrl-Break on the PC; SIGINT here).
//
// Pressing it only raises a flag. The flag is acted on after every NextKey and
// after every console write: it is cleared, the keyboard queue is emptied,
// "^C" and a line end are written at the console cursor, and the program ends
// with exit status 255.
#pragma once

namespace vimba {

// Raises the flag. Safe to call from a signal handler.
void RaiseBreak();

bool BreakRaised();

// The break handling: does nothing when the flag is down.
void ActOnBreak();

// Routes SIGINT to RaiseBreak.
void InstallBreakHandler();

}  // namespace vimba
