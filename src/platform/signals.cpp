#include "platform/signals.h"

#include <csignal>
#include <cstdio>

#include "platform/system.h"

namespace vimba {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void OnTerminationSignal(int signal) { pendingSignal = signal; }

}  // namespace

void InstallTerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking read wakes up
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

int PendingTerminationSignal() { return pendingSignal; }
void ClearTerminationSignal() { pendingSignal = 0; }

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

void EndBySignal(int signal) {
  RunExitHooks();
  std::fflush(stdout);
  RaiseWithDefaultAction(signal);
  ExitProgram(128 + signal);  // not reached
}

void ActOnTerminationSignal() {
  if (int signal = pendingSignal) EndBySignal(signal);
}

}  // namespace vimba
