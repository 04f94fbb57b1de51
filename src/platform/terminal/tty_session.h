// The terminal's modes while the demo draws in it: standard input in a raw
// mode (no echo, no line editing, but Ctrl-C and Ctrl-Z still raise SIGINT
// and SIGTSTP), the alternate screen, no cursor, no automatic wrap. A
// keys-only session (a headless run's keys) takes the raw mode alone.
//
// Leaving and re-entering use only async-signal-safe calls (tcsetattr,
// write), so the stop signal's handler can give the terminal back before the
// process stops and take it again when it continues, and a crash can give it
// back (a crash hook) before the process dies.
//
// Drawing goes through a non-blocking descriptor of its own, so a terminal
// that stops taking output (a stalled connection) never keeps the program
// from acting on a signal: once the program must end, pending output is
// given up, and leaving the session discards what the terminal has not
// taken yet.
#pragma once

#include <string>
#include <string_view>

namespace vimba {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;   // pixels, 0 when the terminal does not say
  int cellHeight = 0;
};

// The size of the terminal on `fd`; false when it is not a terminal.
bool ReadTerminalSize(int fd, TerminalSize& size);

// Saves the settings of the terminal on `inFd`, puts it into the raw mode
// and, with `screen`, switches the terminal on `outFd` to the alternate
// screen. A keys-only session needs the terminal in the foreground. On
// failure nothing is changed and `reason` says why.
bool BeginTerminalSession(int inFd, int outFd, bool screen, std::string& reason);

// Back to the normal screen with the cursor shown and the saved settings.
// Does nothing when no session is on. Async-signal-safe.
void LeaveTerminalSession();

// After LeaveTerminalSession: raw mode and the alternate screen again, when
// the process is in the terminal's foreground (nothing otherwise).
// Async-signal-safe.
void ReenterTerminalSession();

// Ends the session for good (leaving it first when it is on).
void EndTerminalSession();

bool TerminalSessionOn();

// Writes all of `bytes` to `fd`, retrying after signals and partial writes,
// until the program must end (interrupts.h, ExitIsUrgent). Async-signal-safe.
// False when the terminal is gone or the rest was given up.
bool WriteAllBytes(int fd, std::string_view bytes);

// Writes the program's drawing to the session's terminal (WriteAllBytes).
bool WriteTerminalOutput(std::string_view bytes);

}  // namespace vimba
