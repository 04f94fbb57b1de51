#include "platform/process/interrupts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "platform/graph/graph.h"
#include "platform/host/run_setup.h"
#include "platform/process/exit_hooks.h"
#include "platform/process/termination.h"
#include "platform/services/console.h"
#include "platform/services/console_sink.h"
#include "platform/services/key_buffer.h"
#include "platform/services/keyboard.h"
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

// Tests that install the handlers in the test process itself end with the
// platform in its start state and the signals' default actions back, so that
// no later test inherits them.
class Interrupts : public testing::Test {
 protected:
  void TearDown() override {
    test::ResetPlatform();
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) std::signal(signal, SIG_DFL);
  }
};
using InterruptsDeathTest = Interrupts;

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
TEST_F(Interrupts, TerminationBecomesTheQuitKeyWhileClosingEndsTheAnimation) {
  test::ResetPlatform();
  InstallInterruptHandlers();
  SetClosingEndsAnimation(PushQuitKey);
  std::raise(SIGTERM);
  EXPECT_TRUE(InterruptPending());
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyEscape);
  EXPECT_FALSE(InterruptPending());
}

// One rule for every display: while the display is open (the animation
// runs) the first termination signal becomes the quit key; a second one while
// it still runs, and any before it opens or after it closed, ends the program
// through the exit hooks. It ends by that signal, or, for a screensaver hack,
// with status 0.
TEST_F(InterruptsDeathTest, TerminationEndsTheAnimationOnlyWhileItRuns) {
  AddExitHook([] { std::fputs("[hooks ran]", stderr); });  // the hooks stay for the whole process
  for (bool hack : {false, true}) {
    SCOPED_TRACE(hack ? "a screensaver hack" : "a display");
    const auto endsBy = [hack](int signal) -> std::function<bool(int)> {
      if (hack) return testing::ExitedWithCode(0);
      return testing::KilledBySignal(signal);
    };
    test::StartHeadless(1);
    InstallInterruptHandlers();
    SetTerminationEndsQuietly(hack);
    std::raise(SIGTERM);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(NextKey(), kKeyEscape);
    EXPECT_EXIT(
        {
          std::raise(SIGHUP);  // again, and the animation has not ended yet
          KeyWaiting();
          std::_Exit(1);
        },
        endsBy(SIGHUP), "\\[hooks ran\\]");
    EXPECT_EXIT(
        {
          CloseDisplay();  // the animation is over: the credits are being written
          std::raise(SIGTERM);
          KeyWaiting();
          std::_Exit(1);
        },
        endsBy(SIGTERM), "\\[hooks ran\\]");
    test::ResetPlatform();
    EXPECT_EXIT(
        {
          InstallInterruptHandlers();  // connected, not yet open
          SetTerminationEndsQuietly(hack);
          std::raise(SIGTERM);
          KeyWaiting();
          std::_Exit(1);
        },
        endsBy(SIGTERM), "");
  }
}

// A screensaver hack's quiet end is a normal end all the same: an output
// that failed, during the run or while the exit prelude finished it (a
// recording on a disk that filled), gives status 2, and 0 otherwise. The
// end-of-run hold is not waited for: the daemon wants the hack gone.
TEST_F(InterruptsDeathTest, AQuietEndGivesTheOutputsStatus) {
  enum class Failed { No, DuringTheRun, OnTheWayOut };
  for (Failed failed : {Failed::No, Failed::DuringTheRun, Failed::OnTheWayOut}) {
    SCOPED_TRACE(static_cast<int>(failed));
    EXPECT_EXIT(
        {
          test::StartHeadless(1);
          InstallInterruptHandlers();
          SetTerminationEndsQuietly(true);
          SetEndOfRunHold([] { std::_Exit(99); });
          if (failed == Failed::DuringTheRun) MarkOutputFailed();
          if (failed == Failed::OnTheWayOut) AddExitHook(MarkOutputFailed);
          CloseDisplay();  // after the animation: the signal ends the program
          std::raise(SIGTERM);
          KeyWaiting();
          std::_Exit(1);
        },
        testing::ExitedWithCode(failed == Failed::No ? 0 : 2), "");
  }
}

// A hook that ends the program itself (the window closing on an X server
// that went away) runs once, and the hooks after it still run: the
// recording is finished.
TEST_F(InterruptsDeathTest, HookThatEndsTheProgramLeavesNoHookUnrun) {
  EXPECT_EXIT(
      {
        AddExitHook([] { std::fputs("[finished]", stderr); });
        AddExitHook([] {
          std::fputs("[closing]", stderr);
          ExitProgram(1);
        });
        ExitProgram(0);
      },
      testing::ExitedWithCode(1), "^\\[closing\\]\\[finished\\](\\[hooks ran\\])?$");
}

// A display that cannot show the credits after all (a terminal that stopped
// taking output) has the termination signal that ended the animation act
// again, and the program ends by it; when no signal ended it, nothing waits.
TEST_F(InterruptsDeathTest, TheSignalThatEndedTheAnimationCanActAgain) {
  test::StartHeadless(1);
  InstallInterruptHandlers();
  RepeatTerminationSignal();
  EXPECT_FALSE(InterruptPending()) << "no signal ended the animation";
  std::raise(SIGHUP);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyEscape);
  EXPECT_EXIT(
      {
        CloseDisplay();
        RepeatTerminationSignal();
        KeyWaiting();
        std::_Exit(1);
      },
      testing::KilledBySignal(SIGHUP), "");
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
