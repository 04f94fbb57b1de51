// What the platform undoes on every way out: the exit hooks that platform
// modules register (give the terminal back, close the window, finish a
// recording), run once, newest first, by the one exit prelude that both
// ExitProgram and the death by a signal go through.
#pragma once

namespace vimba {

// Hooks must be safe to run from any point of the program, including the
// deferred exit of a signal. Registering more than the table holds is a
// programming error: the program stops at once with a report.
using ExitHook = void (*)();
void AddExitHook(ExitHook hook);

// The exit prelude: runs the exit hooks once, then flushes standard output
// and standard error. A hook that ends the program itself enters the prelude
// again: the hooks not yet run run then, and none twice. When standard output could not
// be written (a reader that went away, a full disk), it says so on standard
// error once and marks the output failed.
void PrepareExit();

// Flushes standard output, remembering the reason of its first failure.
// False once any write of it has failed.
bool FlushStandardOutput();

// Crash hooks: what a crash signal (SIGSEGV, SIGABRT, ...) undoes before the
// process dies by it, such as the terminal's modes. They run inside the
// signal handler, newest first, so they use async-signal-safe calls only.
// The table holds a few; more is a programming error, as for exit hooks.
void AddCrashHook(ExitHook hook);
void RunCrashHooks();  // async-signal-safe

// Fatal report lines ("Runtime error ...", "^C") are written on the text
// screen: an open display first gives the screen back (leaves the terminal's
// alternate screen, closes the window), so the line stays readable.
void SetTextScreenRestorer(ExitHook restorer);
void RestoreTextScreen();

// A normal end (ExitProgram with status 0) first lets the last screen be
// seen: a display that is itself the text screen (the window after the
// animation) keeps the credits in view until the user is done with them.
// The hold runs before the exit prelude, and may itself end the program
// (the break key, a termination signal).
void SetEndOfRunHold(ExitHook hold);
void HoldEndOfRun();

// An output file the user asked for could not be written: a normal end (status
// 0) then exits with status 2, so the failure is not reported as success.
void MarkOutputFailed();
bool OutputFailed();

}  // namespace vimba
