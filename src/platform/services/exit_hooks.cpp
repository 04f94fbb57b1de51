#include "platform/services/exit_hooks.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vimba {

namespace {

constexpr std::size_t kMaxExitHooks = 16;
std::array<ExitHook, kMaxExitHooks> exitHooks{};
std::size_t exitHookCount = 0;
bool exiting = false;
bool outputFailed = false;
ExitHook textScreenRestorer = nullptr;

}  // namespace

void AddExitHook(ExitHook hook) {
  if (exitHookCount == kMaxExitHooks) {
    // A hook that is not run would leave a terminal raw or a file unfinished.
    std::fputs("vimba: internal error: too many exit hooks\n", stderr);
    std::abort();
  }
  exitHooks[exitHookCount++] = hook;
}

void PrepareExit() {
  // A hook that fails fatally must not run the hooks again.
  if (!exiting) {
    exiting = true;
    for (std::size_t i = exitHookCount; i > 0; --i) exitHooks[i - 1]();
  }
  std::fflush(stdout);
  std::fflush(stderr);
}

void SetTextScreenRestorer(ExitHook restorer) { textScreenRestorer = restorer; }

void RestoreTextScreen() {
  if (textScreenRestorer) textScreenRestorer();
}

void MarkOutputFailed() { outputFailed = true; }
bool OutputFailed() { return outputFailed; }

}  // namespace vimba
