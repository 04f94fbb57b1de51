#include "platform/services/interrupts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "platform/graph/graph.h"
#include "platform/host/run_setup.h"
#include "platform/services/console.h"
#include "platform/services/console_sink.h"
#include "platform/services/exit_hooks.h"
#include "platform/services/key_buffer.h"
#include "platform/services/keyboard.h"
#include "platform/services/termination.h"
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
  SetBreakAction(BreakTheProgram);
  InstallInterruptHandlers();
}

using InterruptsDeathTest = testing::Test;

TEST_F(InterruptsDeathTest, BreakActsAtTheNextConsoleWrite) {
  EXPECT_EXIT(
      {
        CaptureConsole();
        ConsoleWrite("abc");
        std::raise(SIGINT);  // only raises the flag
        ConsoleWrite("def");
        std::fprintf(stderr, "not reached");
        std::_Exit(0);
      },
      testing::ExitedWithCode(255), "^\\[abcdef\\^C\r\n\\]$");
}

TEST_F(InterruptsDeathTest, FlagsDownDoNothing) {
  EXPECT_EXIT(
      {
        CaptureConsole();
        ActOnInterrupts();
        ConsoleWriteLine("ok");
        ExitProgram(0);
      },
      testing::ExitedWithCode(0), "^\\[ok\r\n\\]$");
}

// A termination signal runs the exit hooks and then ends the process by the
// same signal, at the next console write.
TEST_F(InterruptsDeathTest, TerminationEndsBySameSignalAfterTheHooks) {
  for (int signal : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          CaptureConsole();
          ConsoleWrite("a");
          std::raise(signal);
          ConsoleWrite("b");
          std::_Exit(0);
        },
        testing::KilledBySignal(signal), "^\\[ab\\]$");
  }
}

// While closing ends the animation, a termination signal becomes the quit
// key instead, and the program goes on to read it.
TEST(Interrupts, TerminationBecomesTheQuitKeyWhileClosingEndsTheAnimation) {
  test::ResetPlatform();
  InstallInterruptHandlers();
  SetClosingEndsAnimation(PushQuitKey);
  std::raise(SIGTERM);
  EXPECT_TRUE(InterruptPending());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyEscape);
  EXPECT_FALSE(InterruptPending());
  test::ResetPlatform();
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// One rule for every display: while the display is open (the animation
// runs) a termination signal becomes the quit key; a second one while it
// still runs, and any before it opens or after it closed, ends the program.
TEST_F(InterruptsDeathTest, TerminationEndsTheAnimationOnlyWhileItRuns) {
  test::StartHeadless(1);
  InstallInterruptHandlers();
  std::raise(SIGTERM);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyEscape);
  EXPECT_EXIT(
      {
        std::raise(SIGHUP);  // again, and the animation has not ended yet
        KeyWaiting();
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGHUP), "");
  EXPECT_EXIT(
      {
        CloseDisplay();  // the animation is over: the credits are being written
        std::raise(SIGTERM);
        KeyWaiting();
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  test::ResetPlatform();
  EXPECT_EXIT(
      {
        InstallInterruptHandlers();  // connected, not yet open
        std::raise(SIGTERM);
        KeyWaiting();
        std::_Exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// A screensaver hack: the first termination signal of the animation is the
// quit key as everywhere; one that does not end the animation (a second one,
// one after it or before it) ends the program through the exit hooks with
// status 0 instead of by the signal.
TEST_F(InterruptsDeathTest, AHackEndsWithStatus0OnEveryTerminationSignal) {
  test::StartHeadless(1);
  InstallInterruptHandlers();
  SetTerminationEndsQuietly(true);
  AddExitHook([] { std::fputs("[hooks ran]", stderr); });
  std::raise(SIGTERM);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyEscape);
  EXPECT_EXIT(
      {
        std::raise(SIGHUP);  // again, and the animation has not ended yet
        KeyWaiting();
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), "\\[hooks ran\\]");
  EXPECT_EXIT(
      {
        CloseDisplay();  // the animation is over
        std::raise(SIGTERM);
        KeyWaiting();
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), "\\[hooks ran\\]");
  test::ResetPlatform();
  EXPECT_EXIT(
      {
        InstallInterruptHandlers();  // connected, not yet open
        SetTerminationEndsQuietly(true);
        std::raise(SIGTERM);
        KeyWaiting();
        std::_Exit(1);
      },
      testing::ExitedWithCode(0), "");
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
}

// Every hook must run on the way out: one too many is a programming error.
TEST_F(InterruptsDeathTest, TooManyExitHooksStopTheProgram) {
  EXPECT_DEATH(
      {
        for (int i = 0; i < 100; ++i) AddExitHook([] {});
      },
      "too many exit hooks");
}

}  // namespace
}  // namespace vimba
