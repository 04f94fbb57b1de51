#include "platform/terminal/terminal_signals.h"

#include <cerrno>
#include <csignal>

#include "platform/process/interrupts.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

volatile std::sig_atomic_t repaint = 0;
volatile std::sig_atomic_t writing = 0;
volatile std::sig_atomic_t stopWaits = 0;
volatile std::sig_atomic_t continueWaits = 0;
volatile std::sig_atomic_t stopping = 0;  // between giving the terminal back and continuing

struct sigaction oldWinch, oldStop, oldContinue;
bool installed = false;

extern "C" void OnStop(int);

void SetHandler(int signal, void (*handler)(int), struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, old);
}

// Gives the terminal back, stops the process as the default action would,
// and takes the terminal again once continued. SIGTSTP waits meanwhile: the
// suspend character typed again before the process stopped (while the
// terminal's owed answers are read) is this stop, not one more after fg.
void StopNow() {
  int savedErrno = errno;
  sigset_t stop, old;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, &old);
  stopping = 1;
  LeaveTerminalSession();
  RaiseWithDefaultAction(SIGTSTP);
  // Continued. A suspend character typed from now on is a new stop, taken
  // once the terminal is the program's again.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  SetHandler(SIGTSTP, OnStop, nullptr);
  ReenterTerminalSession();
  stopping = 0;
  repaint = 1;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = savedErrno;
}

extern "C" void OnResize(int) { repaint = 1; }

extern "C" void OnStop(int) {
  if (writing) {
    stopWaits = 1;
    return;
  }
  StopNow();
}

// Also comes after a stop that was not ours (SIGSTOP): the shell may have
// changed the terminal's modes meanwhile.
extern "C" void OnContinue(int) {
  if (stopping) return;  // StopNow takes the terminal again itself
  if (writing) {
    continueWaits = 1;
    return;
  }
  LeaveTerminalSession();
  ReenterTerminalSession();
  repaint = 1;
}

}  // namespace

void InstallTerminalSignals() {
  if (installed) return;
  SetHandler(SIGWINCH, OnResize, &oldWinch);
  SetHandler(SIGTSTP, OnStop, &oldStop);
  SetHandler(SIGCONT, OnContinue, &oldContinue);
  installed = true;
}

void RemoveTerminalSignals() {
  if (!installed) return;
  sigaction(SIGWINCH, &oldWinch, nullptr);
  sigaction(SIGTSTP, &oldStop, nullptr);
  sigaction(SIGCONT, &oldContinue, nullptr);
  installed = false;
  repaint = 0;
  stopWaits = 0;
  continueWaits = 0;
}

bool TakeRepaintRequest() {
  if (!repaint) return false;
  repaint = 0;
  return true;
}

void BeginFrameOutput() { writing = 1; }

void EndFrameOutput() {
  writing = 0;
  if (stopWaits) {
    stopWaits = 0;
    continueWaits = 0;
    StopNow();
  } else if (continueWaits) {
    continueWaits = 0;
    OnContinue(SIGCONT);
  }
}

}  // namespace vimba
