#include "platform/host/run_setup.h"

#include <unistd.h>

#include <cfenv>
#include <optional>

#include "platform/graph/graph_setup.h"
#include "platform/headless/progress.h"
#include "platform/host/display_choice.h"
#include "platform/options/display_table.h"
#include "platform/process/exit_hooks.h"
#include "platform/process/interrupts.h"
#include "platform/process/termination.h"
#include "platform/services/console.h"
#include "platform/services/key_buffer.h"
#include "platform/services/random.h"

namespace vimba {

namespace {

// The open display is the keyboard's key source while it is open, and while
// it is open (the animation runs) a termination signal ends the animation
// as the quit key does, on every display alike.
class KeySourceLink final : public FrameObserver {
 public:
  void OnOpen(Display& display) override {
    SetKeySource(&display);
    SetClosingEndsAnimation(PushQuitKey);
  }
  void OnClose(const Picture&, std::uint64_t, bool) override {
    SetKeySource(nullptr);
    SetClosingEndsAnimation(nullptr);
  }
};

// --frames N: from frame N on, the keyboard poll reads q.
class FrameLimit final : public FrameObserver {
 public:
  void OnFrame(const Picture&, std::uint64_t frame) override {
    if (limit != 0 && frame >= limit) QuitAtNextPoll();
  }
  std::uint64_t limit = 0;
};

KeySourceLink keySourceLink;
FrameLimit frameLimit;
std::optional<ProgressLine> progress;

}  // namespace

void ShowFileSizeInProgress(std::uint64_t (*bytes)()) {
  if (progress) progress->SetFileSize(bytes);
}

void BreakTheProgram() {
  FlushKeyboard();
  RestoreTextScreen();
  // Ctrl-C typed in an echoing terminal already shows "^C" there.
  if (!BreakEchoedByTerminal()) ConsoleWrite("^C");
  ConsoleWriteLine();
  ExitProgram(255);
}

void SetArithmeticAndSeed(const Options& options) {
  if (options.seed) FixClockSeed(*options.seed);
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

void ConnectRun(const Options& options) {
  SetDisplayFactory(MakeDisplayFactory(options));
  AddFrameObserver(&keySourceLink);
  frameLimit.limit = options.frames;
  AddFrameObserver(&frameLimit);
  if (options.display == DisplayKind::None) {
    // Headless runs show how far they are instead of a picture, on a terminal.
    progress.emplace(options.frames, isatty(STDERR_FILENO) == 1);
    AddFrameObserver(&*progress);
  }
  SetBreakAction(BreakTheProgram);
}

}  // namespace vimba
