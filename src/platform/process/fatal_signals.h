// The signals whose default action ends the process, beyond the break key and
// the termination signals that interrupts.h routes itself.
//
// - SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
//   SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and the real-time signals end the
//   program at the next poll, through the exit prelude (the terminal given
//   back, the recording finished) and then by the same signal.
// - The crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
//   SIGSYS) come from a fault, where nothing of the program can be trusted:
//   the crash hooks restore the terminal with async-signal-safe calls only
//   (an unfinished recording is left unnamed, so it vanishes), and the
//   process dies by the same signal, so a core dump is still written. They
//   run on a stack of their own, so a stack overflow is caught too.
#pragma once

namespace vimba {

void InstallFatalSignalHandlers();

}  // namespace vimba
