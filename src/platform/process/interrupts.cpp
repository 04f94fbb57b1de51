#include "platform/process/interrupts.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/process/exit_hooks.h"
#include "platform/process/termination.h"

namespace vimba {

namespace {

// The flags the signal handlers raise, read by the main thread and by the X
// watchdog's (window/x_connection.cpp): lock-free atomics, which a handler
// may store to as it may to a volatile sig_atomic_t, and which another
// thread reads without a data race.
using SignalFlag = std::atomic<int>;
static_assert(SignalFlag::is_always_lock_free, "a signal handler may only store to a lock-free atomic");

SignalFlag breakFlag{0};
SignalFlag breakEchoed{0};
SignalFlag pendingSignal{0};
SignalFlag endingSignal{0};
SignalFlag urgentExit{0};  // ending because of an interrupt
InterruptAction breakAction = nullptr;
InterruptAction quitAction = nullptr;
bool quitAsked = false;  // a termination signal became the quit key already
int quitSignal = 0;      // the one that did
bool endQuietly = false;  // a termination signal that ends the program gives status 0

// A terminal's own SIGINT (the kernel's, SI_KERNEL, not kill's) comes from
// Ctrl-C typed on it; with ECHO and ECHOCTL set, the terminal has written
// "^C" itself. tcgetattr is async-signal-safe.
bool EchoedByTerminal(const siginfo_t* info) {
  termios settings{};
  return info && info->si_code == SI_KERNEL && tcgetattr(STDOUT_FILENO, &settings) == 0 &&
         (settings.c_lflag & ECHO) != 0 && (settings.c_lflag & ECHOCTL) != 0;
}

extern "C" void OnEndingSignal(int signal, siginfo_t*, void*) { endingSignal = signal; }

extern "C" void OnInterrupt(int, siginfo_t* info, void*) {
  breakEchoed = EchoedByTerminal(info) ? 1 : 0;
  breakFlag = 1;
}
extern "C" void OnTerminationSignal(int signal, siginfo_t*, void*) { pendingSignal = signal; }

void Route(int signal, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;  // no SA_RESTART: a blocking read wakes up
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallInterruptHandlers() {
  Route(SIGINT, OnInterrupt);
  Route(SIGTERM, OnTerminationSignal);
  Route(SIGHUP, OnTerminationSignal);
}

void RouteEndingSignal(int signal) { Route(signal, OnEndingSignal); }

void RaiseBreak() {
  breakEchoed = 0;
  breakFlag = 1;
}
bool BreakRaised() { return breakFlag != 0; }
bool BreakEchoedByTerminal() { return breakEchoed != 0; }
bool InterruptPending() { return breakFlag != 0 || pendingSignal != 0 || endingSignal != 0; }
bool ExitIsUrgent() { return InterruptPending() || urgentExit != 0; }
bool OnlyQuitPending() {
  return pendingSignal != 0 && quitAction && !quitAsked && breakFlag == 0 && endingSignal == 0 && urgentExit == 0;
}
int PendingTerminationSignal() { return pendingSignal; }

void SetBreakAction(InterruptAction action) { breakAction = action; }
void SetClosingEndsAnimation(InterruptAction quit) {
  quitAction = quit;
  quitAsked = false;
  if (quit) quitSignal = 0;
}

void RepeatTerminationSignal() {
  if (quitSignal != 0 && pendingSignal == 0) pendingSignal = quitSignal;
}

void SetTerminationEndsQuietly(bool quietly) { endQuietly = quietly; }

void ActOnInterrupts() {
  if (breakFlag != 0 && breakAction) {
    breakFlag = 0;
    urgentExit = 1;
    breakAction();
  }
  if (int signal = endingSignal) EndBySignal(signal);
  if (int signal = pendingSignal) {
    if (quitAction && !quitAsked) {
      pendingSignal = 0;
      quitAsked = true;
      quitSignal = signal;
      quitAction();
    } else if (endQuietly) {
      // The daemon's stop is no failure, but a recording that failed is.
      urgentExit = 1;
      ExitProgramWithoutHold(0);
    } else {
      EndBySignal(signal);  // outside the animation, or asked a second time
    }
  }
}

bool TerminationEndedAnimation() { return quitSignal != 0; }

void RaiseWithDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  // Raised before it is unblocked: one already pending (a second suspend
  // character typed while the handler ran) is the same signal, and the
  // process stops once, not again after it is continued.
  std::raise(signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void MarkExitUrgent() { urgentExit = 1; }

void EndBySignal(int signal) {
  urgentExit = 1;
  PrepareExit();
  RaiseWithDefaultAction(signal);
  std::_Exit(128 + signal);  // not reached: the signal ends the process
}

void ResetInterrupts() {
  breakFlag = 0;
  breakEchoed = 0;
  pendingSignal = 0;
  endingSignal = 0;
  urgentExit = 0;
  breakAction = nullptr;
  quitAction = nullptr;
  quitAsked = false;
  quitSignal = 0;
  endQuietly = false;
}

}  // namespace vimba
