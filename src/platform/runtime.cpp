#include "platform/runtime.h"

#include <fcntl.h>
#include <unistd.h>

#include <cfenv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/break_key.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/record/recording.h"
#include "platform/screenshot.h"
#include "platform/settings.h"
#include "platform/signals.h"
#include "platform/system.h"
#if defined(__EMSCRIPTEN__)
#include "platform/web/web_console.h"
#include "platform/web/web_start.h"
#endif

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

[[noreturn]] void UsageError(const std::string& message) {
  std::fprintf(stderr, "vimba: %s\nTry 'vimba --help' for more information.\n", message.c_str());
  ExitProgram(2);
}

}  // namespace

void StartRunTime(int argc, char** argv) {
  KeepStandardStreamsOpen();
  std::vector<std::string> args(argv + 1, argv + argc);
#if defined(__EMSCRIPTEN__)
  AppendPageOptions(args);  // a page takes its options from its address
#endif
  Settings settings;
  std::string error;
  switch (ParseCommandLine(args, settings, error)) {
    case ParseOutcome::Help:
      std::fputs(UsageText().c_str(), stdout);
      ExitProgram(0);
    case ParseOutcome::Version:
      std::fputs(VersionText().c_str(), stdout);
      ExitProgram(0);
    case ParseOutcome::Error:
      UsageError(error);
    case ParseOutcome::Run:
      break;
  }
  if (!settings.screenshot.empty() && !CheckCreatable(settings.screenshot, error)) {
    std::fprintf(stderr, "vimba: %s: cannot create the screenshot: %s\n",
                 Quoted(settings.screenshot).c_str(), error.c_str());
    ExitProgram(2);
  }
  if (!settings.record.empty() && !StartRecording(settings.record, settings.fps, error)) {
    std::fprintf(stderr, "vimba: %s: cannot record: %s\n", Quoted(settings.record).c_str(),
                 error.c_str());
    ExitProgram(2);
  }
  UseSettings(settings);
  InstallBreakHandler();
  InstallTerminationHandlers();
  if (settings.seed) FixClockSeed(*settings.seed);
  SetFrameLimit(settings.frames);

  // Floating-point settings: round to nearest, no traps (faults are read from
  // the status flags), all flags clear.
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);

#if defined(__EMSCRIPTEN__)
  InitPageConsole();
#else
  InitConsole();
#endif
}

}  // namespace vimba
