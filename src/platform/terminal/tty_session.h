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
// taken yet. Reading goes through another, so that no read ever blocks: a
// terminal's input can vanish between poll and read (the suspend character
// flushes it).
//
// What the terminal sends is the program's while the session is on, and
// never reaches the shell: leaving the session first reads the answers the
// terminal still owes (OweDeviceAttributes), then discards the input that
// waits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vimba {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;   // pixels, 0 when the terminal does not say
  int cellHeight = 0;
};

// The size of the terminal on `fd`; false when it is not a terminal. A
// cell size in pixels that no terminal has counts as not said.
bool ReadTerminalSize(int fd, TerminalSize& size);

// Saves the settings of the terminal on `inFd`, puts it into the raw mode
// and, with `screen`, switches the terminal on `outFd` to the alternate
// screen. A keys-only session needs the terminal in the foreground. On
// failure nothing is changed and `reason` says why.
bool BeginTerminalSession(int inFd, int outFd, bool screen, std::string& reason);

// Back to the normal screen with the cursor shown and the saved settings,
// after the answers still owed (at most until their deadline, and at most a
// second, a quarter of one when the program ends on an interrupt) and with
// no input left waiting. Does nothing when no session is on.
// Async-signal-safe.
void LeaveTerminalSession();

// After LeaveTerminalSession: raw mode and the alternate screen again, when
// the process is in the terminal's foreground (nothing otherwise).
// Async-signal-safe.
void ReenterTerminalSession();

// Ends the session for good (leaving it first when it is on).
void EndTerminalSession();

bool TerminalSessionOn();

// The session's terminal input, non-blocking where the terminal can be
// opened anew (standard input itself otherwise); -1 when no session exists.
int TerminalInputFd();

// Questions that end with the device attributes (DA1, which every terminal
// answers, in order) went out: the terminal owes one more answer, to be
// read before the terminal is given back, at most until `deadlineNs` on the
// program's clock.
void OweDeviceAttributes(std::int64_t deadlineNs);
// The answer to the device attributes came.
void DeviceAttributesCame();

// Writes all of `bytes` to `fd`, retrying after signals and partial writes,
// until the program must end (interrupts.h, ExitIsUrgent); a termination
// signal that only ends the animation gives up the rest only once the
// terminal has stalled (see TerminalTakesOutput). Async-signal-safe.
// False when the terminal is gone or the rest was given up.
bool WriteAllBytes(int fd, std::string_view bytes);

// Writes the program's drawing to the session's terminal (WriteAllBytes).
bool WriteTerminalOutput(std::string_view bytes);

// One write of as much of `bytes` as the terminal takes now, without
// waiting: the number of bytes taken (0 when it takes none now), -1 when the
// terminal is gone or the session is off.
long WriteTerminalOutputNow(std::string_view bytes);

// Waits at most `timeoutMs` until the terminal takes output again; false on
// timeout (or a signal).
bool WaitTerminalWritable(int timeoutMs);

// False for a terminal that stalled: one that has taken no output for 1.5 s
// (waiting, signals or not, until that much time has passed since it last
// took some). A slow terminal that takes a little now and then, as one on a
// busy machine does, is not stalled.
bool TerminalTakesOutput();

// While a frame is written in pieces: true between its first and its last
// byte, so that leaving the session first cancels the sequence cut short.
void SetOutputCutShort(bool cutShortNow);

// The sequences of a pixel protocol: `enter` is sent now and whenever the
// session is entered again, `leave` before the session's own when it is
// left (each at most 63 bytes; longer ones are not taken).
void SetGraphicsModes(std::string_view enter, std::string_view leave);

// How many times the session was entered: a change means the terminal was
// given back and taken again (a stop and continue) in between.
unsigned TerminalSessionEntries();

}  // namespace vimba
