#include "platform/process/fatal_signals.h"

#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/process/exit_hooks.h"
#include "platform/process/interrupts.h"

namespace vimba {

namespace {

constexpr int kEndingSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                  SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

extern "C" void OnCrash(int signal) {
  MarkExitUrgent();  // a terminal that takes no output must not hold the crash up
  RunCrashHooks();
  RaiseWithDefaultAction(signal);
}

// A signal that the process ignored when it started (nohup, a parent's
// choice) stays ignored.
bool Ignored(int signal) {
  struct sigaction old {};
  return sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

}  // namespace

void InstallFatalSignalHandlers() {
  for (int signal : kEndingSignals) {
    if (!Ignored(signal)) RouteEndingSignal(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (!Ignored(signal)) RouteEndingSignal(signal);
  }

  // The crash handler's own stack; it lives as long as the process.
  static std::vector<char> stack(static_cast<std::size_t>(SIGSTKSZ) + 65536);
  stack_t alternate{};
  alternate.ss_sp = stack.data();
  alternate.ss_size = stack.size();
  sigaltstack(&alternate, nullptr);
  for (int signal : kCrashSignals) {
    struct sigaction action {};
    action.sa_handler = OnCrash;
    sigfillset(&action.sa_mask);  // nothing else runs while the terminal is given back
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace vimba
