#include "platform/host/start.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/graph/graph_setup.h"
#include "platform/host/run_setup.h"
#include "platform/options/command_line.h"
#include "platform/options/display_table.h"
#include "platform/process/fatal_signals.h"
#include "platform/process/interrupts.h"
#include "platform/process/program_folders.h"
#include "platform/process/quoted.h"
#include "platform/process/termination.h"
#include "platform/record/output_file.h"
#include "platform/record/recording_formats.h"
#include "platform/record/run_recording.h"
#include "platform/record/run_screenshot.h"
#include "platform/screensaver/install_screensaver.h"
#include "platform/services/console_sink.h"

namespace vimba {

namespace {

// A closed standard stream would let the next open() take its number.
void KeepStandardStreamsOpen() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) {
      int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
      if (null >= 0 && null != fd) {
        dup2(null, fd);
        close(null);
      }
    }
  }
}

// --root draws on the window a screensaver daemon names in
// XSCREENSAVER_WINDOW, else on the root window. A value that is no window id
// is refused before anything opens, as a bad --window-id is.
Options WithScreensaverWindow(Options options) {
  const char* named = std::getenv("XSCREENSAVER_WINDOW");
  if (options.display != DisplayKind::GivenWindow || options.windowId != 0 || !named || !*named) {
    return options;
  }
  if (!ParseWindowIdText(named, options.windowId)) {
    std::fprintf(stderr, "vimba: XSCREENSAVER_WINDOW needs an X window id, decimal or 0x hexadecimal, not %s\n",
                 Quoted(named).c_str());
    ExitProgram(2);
  }
  return options;
}

// The files the command line names, checked and opened before the animation.
void ArrangeOutputs(const Options& options) {
  std::string error;
  if (!options.screenshot.empty() && !options.record.empty() &&
      SameOutputTarget(options.screenshot, options.record)) {
    std::fprintf(stderr, "vimba: %s: --record and --screenshot name the same file\n",
                 Quoted(options.record).c_str());
    ExitProgram(2);
  }
  if (!options.screenshot.empty() && !ArrangeScreenshot(options.screenshot, error)) {
    std::fprintf(stderr, "vimba: %s: cannot create the screenshot: %s\n",
                 Quoted(options.screenshot).c_str(), error.c_str());
    ExitProgram(2);
  }
  const bool paced = options.display != DisplayKind::None && options.fps > 0;
  if (!options.record.empty() && !StartRecording(options.record, options.fps, paced, error)) {
    std::fprintf(stderr, "vimba: %s: cannot record: %s\n", Quoted(options.record).c_str(),
                 error.c_str());
    ExitProgram(2);
  }
  // A headless run without an end records as fast as it computes, which
  // fills a disk in some formats.
  const RecordingFormat* format = RecordingFormatFor(options.record);
  if (options.display == DisplayKind::None && options.frames == 0 && format != nullptr &&
      !format->endlessRunWarning.empty()) {
    std::fprintf(stderr, "vimba: %s: %.*s\n", Quoted(options.record).c_str(),
                 static_cast<int>(format->endlessRunWarning.size()), format->endlessRunWarning.data());
  }
}

// A screensaver's output goes to the daemon's log: the credits at the end
// have no reader there, so the console keeps them to itself.
class SilentConsole final : public ConsoleSink {
 public:
  void Text(std::string_view, std::uint8_t) override {}
  void CarriageReturn() override {}
  void LineFeed(std::uint8_t) override {}
  void Clear(std::uint8_t) override {}
  void Flush() override {}
};

}  // namespace

void StartRunTime(int argc, char** argv) {
  KeepStandardStreamsOpen();
  // A reader that goes away (a closed pipe) shows as a failed write, which
  // is reported, instead of ending the program in the middle of a recording.
  std::signal(SIGPIPE, SIG_IGN);
  const Options parsed = ParseOptionsOrExit(std::vector<std::string>(argv + 1, argv + argc));
  if (parsed.installScreensaver) ExitProgram(InstallScreensaver());
  const Options options = WithScreensaverWindow(parsed);
  ArrangeOutputs(options);
  // The driver file: the current directory first, as the program asks, then
  // the installed program's own folders.
  SetDriverFolders(InstalledProgramFolders());
  ConnectRun(options);
  if (!options.record.empty()) ShowFileSizeInProgress(RecordingBytes);
  InstallInterruptHandlers();
  InstallFatalSignalHandlers();
  // A screensaver daemon stops its hack with SIGTERM whenever the screen
  // wakes, even before the window is open or after the animation: every time
  // that is a quiet end with status 0.
  if (options.display == DisplayKind::GivenWindow) SetTerminationEndsQuietly(true);
  SetArithmeticAndSeed(options);
  InitConsole();
  if (options.display == DisplayKind::GivenWindow) {
    static SilentConsole silent;
    UseConsoleSink(&silent, 80, 25);
  }
}

}  // namespace vimba
