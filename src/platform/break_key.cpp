#include "platform/break_key.h"

#include <csignal>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/system.h"

namespace vimba {

namespace {

volatile std::sig_atomic_t breakFlag = 0;

extern "C" void OnInterrupt(int) { RaiseBreak(); }

}  // namespace

void RaiseBreak() { breakFlag = 1; }

bool BreakRaised() { return breakFlag != 0; }

void ActOnBreak() {
  if (breakFlag == 0) return;
  breakFlag = 0;
  FlushKeyboard();
  RestoreTextScreen();
  ConsoleWrite("^C");
  ConsoleWriteLine();
  ExitProgram(255);
}

void InstallBreakHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking key read wakes up
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace vimba
