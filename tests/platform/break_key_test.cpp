#include "platform/break_key.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "platform/console.h"
#include "platform/system.h"
#include "support/fixtures.h"

namespace vimba {
namespace {

// The console's output, shown on standard error when the program ends, so a
// death test can match it.
test::CaptureSink* captured = nullptr;
void ShowCapturedConsole() { std::fprintf(stderr, "[%s]", captured->text.c_str()); }

void CaptureConsole() {
  static test::CaptureSink sink;
  captured = &sink;
  UseConsoleSink(&sink, 80, 25);
  AddExitHook(ShowCapturedConsole);
}

using BreakKeyDeathTest = testing::Test;

TEST_F(BreakKeyDeathTest, InterruptActsAtTheNextConsoleWrite) {
  EXPECT_EXIT(
      {
        CaptureConsole();
        InstallBreakHandler();
        ConsoleWrite("abc");
        std::raise(SIGINT);  // only raises the flag
        ConsoleWrite("def");
        std::fprintf(stderr, "not reached");
        std::_Exit(0);
      },
      testing::ExitedWithCode(255), "^\\[abcdef\\^C\r\n\\]$");
}

TEST_F(BreakKeyDeathTest, FlagDownDoesNothing) {
  EXPECT_EXIT(
      {
        CaptureConsole();
        ActOnBreak();
        ConsoleWriteLine("ok");
        ExitProgram(0);
      },
      testing::ExitedWithCode(0), "^\\[ok\r\n\\]$");
}

}  // namespace
}  // namespace vimba
