// Termination signals (SIGTERM, SIGHUP): the handler only records the
// signal. It is acted on where the break key is acted on: after every
// keyboard read and every console write. A display that treats a termination
// request as a request to quit (a desktop window does) turns it into a quit
// key instead; otherwise the program ends through the one way out (which
// restores the terminal and finishes a recording) and then dies of the same
// signal, so its parent sees the usual status.
#pragma once

namespace vimba {

void InstallTerminationHandlers();

// The signal received and not yet acted on, or 0.
int PendingTerminationSignal();
void ClearTerminationSignal();

// Raises `signal` with its default action (ending or stopping the process),
// unblocked. Safe to call from a signal handler.
void RaiseWithDefaultAction(int signal);

// Runs the exit hooks, then ends the process by `signal` with its default action.
[[noreturn]] void EndBySignal(int signal);

// Called after keyboard reads and console writes.
void ActOnTerminationSignal();

}  // namespace vimba
