#include "platform/host/start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graph/graph_setup.h"
#include "platform/host/command_line.h"
#include "platform/host/interrupts.h"
#include "platform/host/program_folders.h"
#include "platform/host/run_setup.h"
#include "platform/record/run_recording.h"
#include "platform/record/run_screenshot.h"
#include "platform/services/console_sink.h"
#include "platform/services/random.h"
#include "platform/services/termination.h"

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

// The files the command line names, checked and opened before the animation.
void ArrangeOutputs(const Options& options) {
  std::string error;
  if (!options.screenshot.empty() && !ArrangeScreenshot(options.screenshot, error)) {
    std::fprintf(stderr, "vimba: %s: cannot create the screenshot: %s\n",
                 Quoted(options.screenshot).c_str(), error.c_str());
    ExitProgram(2);
  }
  if (!options.record.empty() && !StartRecording(options.record, options.fps, error)) {
    std::fprintf(stderr, "vimba: %s: cannot record: %s\n", Quoted(options.record).c_str(),
                 error.c_str());
    ExitProgram(2);
  }
}

}  // namespace

void StartRunTime(int argc, char** argv) {
  KeepStandardStreamsOpen();
  const Options options = ParseOptionsOrExit(std::vector<std::string>(argv + 1, argv + argc));
  ArrangeOutputs(options);
  // The driver file: the current directory first, as the program asks, then
  // the installed program's own folders.
  SetDriverFolders(InstalledProgramFolders());
  ConnectRun(options);
  InstallInterruptHandlers();
  if (options.seed) FixClockSeed(*options.seed);

  // Floating-point settings: round to nearest, no traps (faults are read from
  // the status flags), all flags clear.
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);

  InitConsole();
}

}  // namespace vimba
