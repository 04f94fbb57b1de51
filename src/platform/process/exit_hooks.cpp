#include "platform/process/exit_hooks.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vimba {

namespace {

constexpr std::size_t kMaxExitHooks = 16;
std::array<ExitHook, kMaxExitHooks> exitHooks{};
std::size_t exitHookCount = 0;
std::size_t hooksLeft = 0;  // the hooks the exit prelude has still to run
bool exiting = false;
bool outputFailed = false;
ExitHook textScreenRestorer = nullptr;
ExitHook endOfRunHold = nullptr;
int outputErrno = 0;  // why standard output first failed; 0 while it works
bool outputReported = false;

constexpr std::size_t kMaxCrashHooks = 8;
std::array<ExitHook, kMaxCrashHooks> crashHooks{};
volatile std::sig_atomic_t crashHookCount = 0;

[[noreturn]] void TooMany(const char* what) {
  // A hook that is not run would leave a terminal raw or a file unfinished.
  std::fprintf(stderr, "vimba: internal error: too many %s hooks\n", what);
  std::abort();
}

// Says once that standard output could not be written, so a failure is not
// reported as success.
void ReportStandardOutput() {
  if (outputErrno == 0 || outputReported) return;
  std::fprintf(stderr, "vimba: standard output: %s\n", std::strerror(outputErrno));
  outputReported = true;
  outputFailed = true;
}

}  // namespace

void AddExitHook(ExitHook hook) {
  if (exitHookCount == kMaxExitHooks) TooMany("exit");
  exitHooks[exitHookCount++] = hook;
}

void AddCrashHook(ExitHook hook) {
  if (crashHookCount == static_cast<std::sig_atomic_t>(kMaxCrashHooks)) TooMany("crash");
  crashHooks[static_cast<std::size_t>(crashHookCount)] = hook;
  crashHookCount = crashHookCount + 1;
}

void RunCrashHooks() {
  for (auto i = static_cast<std::size_t>(crashHookCount); i > 0; --i) crashHooks[i - 1]();
}

bool FlushStandardOutput() {
  errno = 0;
  bool flushed = std::fflush(stdout) == 0;
  if (!flushed && errno == EINTR) {
    // A signal cut a slow write short: not a failure of the output. The
    // program acts on the signal next.
    std::clearerr(stdout);
    return outputErrno == 0;
  }
  if ((!flushed || std::ferror(stdout)) && outputErrno == 0) outputErrno = errno != 0 ? errno : EIO;
  return outputErrno == 0;
}

void PrepareExit() {
  // A hook that ends the program itself (a fault while it works: an X
  // server lost while the window closes) comes back here: no hook runs
  // twice, and those after it still run, so a recording is still finished.
  if (!exiting) {
    exiting = true;
    hooksLeft = exitHookCount;
  }
  while (hooksLeft > 0) exitHooks[--hooksLeft]();
  FlushStandardOutput();
  ReportStandardOutput();
  std::fflush(stderr);
}

void SetTextScreenRestorer(ExitHook restorer) { textScreenRestorer = restorer; }

void RestoreTextScreen() {
  if (textScreenRestorer) textScreenRestorer();
}

void SetEndOfRunHold(ExitHook hold) { endOfRunHold = hold; }

void HoldEndOfRun() {
  if (endOfRunHold) endOfRunHold();
}

void MarkOutputFailed() { outputFailed = true; }
bool OutputFailed() { return outputFailed; }

}  // namespace vimba
