// Interrupts: the break key (Ctrl-Break on the PC; SIGINT here), the
// termination signals (SIGTERM, SIGHUP) and the other signals whose default
// action ends the process (SIGQUIT, SIGUSR1, SIGALRM, ...).
//
// Their handlers only raise flags. ActOnInterrupts, the one polling call,
// acts on them; the keyboard calls it after every read and the console after
// every write, where the PC acted on the break key.
//
// - The break key runs the break action registered at start-up (empty the
//   keyboard, write "^C" and a line end, exit with status 255).
// - While the animation runs, a termination signal ends it as Esc or a
//   window's close button does: it runs the quit action, which queues the
//   quit key, so the credits follow, the screenshot is written, the
//   recording is finished and the status is 0. Outside the animation, or
//   when a second one comes before the first was acted on, it ends the
//   program through the exit prelude and then by the same signal, so its
//   parent sees the usual status (a screensaver hack ends with status 0
//   instead, or 2 when an output failed: SetTerminationEndsQuietly).
// - Any other ending signal routed here ends the program through the exit
//   prelude and then by the same signal, on every display.
//
// Waits for the program's peers (the video encoder, a terminal that takes no
// output) look at ExitIsUrgent, so that no peer keeps the program from
// acting on a signal.
#pragma once

namespace vimba {

using InterruptAction = void (*)();

// Routes SIGINT to the break flag and SIGTERM, SIGHUP to the termination
// flag. The handlers interrupt blocking reads (no SA_RESTART).
void InstallInterruptHandlers();

// Routes `signal` to the ending flag: at the next poll the program ends
// through the exit prelude and then by that signal, on every display.
void RouteEndingSignal(int signal);

// Raises the break flag. Safe to call from a signal handler.
void RaiseBreak();
bool BreakRaised();

// True when the break came as Ctrl-C typed in a terminal that echoes it:
// the terminal has already written "^C" on standard output's screen.
bool BreakEchoedByTerminal();

// True when a break or a termination signal waits to be acted on.
bool InterruptPending();

// True when an interrupt waits or the program is already ending because of
// one: output that a peer does not take is then given up, and a peer gets a
// short grace period to finish. Safe to call from a signal handler.
bool ExitIsUrgent();

// True when the one interrupt waiting is a termination signal that will end
// the animation, not the program: a terminal that still takes output, if
// slowly, is then given the rest of the frame, since the credits follow.
bool OnlyQuitPending();

// The break action; it does not return.
void SetBreakAction(InterruptAction action);

// Whether a termination signal ends the animation (runs `quit`, which queues
// the quit key) instead of the program. Null: it ends the program. A second
// termination signal always ends the program.
void SetClosingEndsAnimation(InterruptAction quit);

// For a display that cannot show the credits after all (a terminal that
// stopped taking output): when a termination signal ended the animation, it
// waits again to be acted on, now outside the animation, so the next poll
// ends the program by it. Nothing otherwise.
void RepeatTerminationSignal();

// Whether a termination signal that does not end the animation (one outside
// it, or a second one) ends the program through the exit prelude with status
// 0 instead of by the signal: a screensaver hack, which its daemon stops with
// SIGTERM at any moment and whose end is no failure. An output that failed
// (a recording on a disk that filled) still gives status 2, as every normal
// end does.
void SetTerminationEndsQuietly(bool quietly);

// True once a termination signal has ended the animation (as the quit key):
// whoever sent it wants the program gone, so nothing lingers on the screen.
bool TerminationEndedAnimation();

// Acts on a raised break flag or a pending termination signal; nothing when
// neither is there.
void ActOnInterrupts();

// The termination signal received and not yet acted on, or 0.
int PendingTerminationSignal();

// Raises `signal` with its default action (ending or stopping the process)
// and unblocks it; the same signal already pending makes no second one.
// Safe to call from a signal handler.
void RaiseWithDefaultAction(int signal);

// From now on ExitIsUrgent is true: the process is ending at once (a crash).
// Safe to call from a signal handler.
void MarkExitUrgent();

// Runs the exit prelude, then ends the process by `signal`.
[[noreturn]] void EndBySignal(int signal);

// Lowers both flags and forgets the actions (for tests).
void ResetInterrupts();

}  // namespace vimba
