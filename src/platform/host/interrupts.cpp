#include "platform/host/interrupts.h"

#include <csignal>
#include <cstdlib>

#include "platform/services/exit_hooks.h"

namespace vimba {

namespace {

volatile std::sig_atomic_t breakFlag = 0;
volatile std::sig_atomic_t pendingSignal = 0;
volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t urgentExit = 0;  // ending because of an interrupt
InterruptAction breakAction = nullptr;
InterruptAction quitAction = nullptr;

extern "C" void OnInterrupt(int) { breakFlag = 1; }
extern "C" void OnTerminationSignal(int signal) { pendingSignal = signal; }
extern "C" void OnEndingSignal(int signal) { endingSignal = signal; }

void Route(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read wakes up
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallInterruptHandlers() {
  Route(SIGINT, OnInterrupt);
  Route(SIGTERM, OnTerminationSignal);
  Route(SIGHUP, OnTerminationSignal);
}

void RouteEndingSignal(int signal) { Route(signal, OnEndingSignal); }

void RaiseBreak() { breakFlag = 1; }
bool BreakRaised() { return breakFlag != 0; }
bool InterruptPending() { return breakFlag != 0 || pendingSignal != 0 || endingSignal != 0; }
bool ExitIsUrgent() { return InterruptPending() || urgentExit != 0; }
int PendingTerminationSignal() { return pendingSignal; }

void SetBreakAction(InterruptAction action) { breakAction = action; }
void SetClosingEndsAnimation(InterruptAction quit) { quitAction = quit; }

void ActOnInterrupts() {
  if (breakFlag != 0 && breakAction) {
    breakFlag = 0;
    urgentExit = 1;
    breakAction();
  }
  if (int signal = endingSignal) EndBySignal(signal);
  if (int signal = pendingSignal) {
    if (quitAction) {
      pendingSignal = 0;
      quitAction();
    } else {
      EndBySignal(signal);
    }
  }
}

void RaiseWithDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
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
  pendingSignal = 0;
  endingSignal = 0;
  urgentExit = 0;
  breakAction = nullptr;
  quitAction = nullptr;
}

}  // namespace vimba
