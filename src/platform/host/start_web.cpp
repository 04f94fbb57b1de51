// Start-up of the run-time in a web page: the options come from the page's
// address as well, and there is no file to write.
#include <cfenv>
#include <string>
#include <vector>

#include "platform/host/command_line.h"
#include "platform/host/interrupts.h"
#include "platform/host/run_setup.h"
#include "platform/host/start.h"
#include "platform/services/random.h"
#include "platform/web/web_console.h"
#include "platform/web/web_start.h"

namespace vimba {

void StartRunTime(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  AppendPageOptions(args);  // a page takes its options from its address
  const Options options = ParseOptionsOrExit(args);
  if (!options.screenshot.empty()) UsageError("this build writes no screenshots");
  if (!options.record.empty()) UsageError("recording is not available in the web page");
  ConnectRun(options);
  InstallInterruptHandlers();
  if (options.seed) FixClockSeed(*options.seed);
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
  InitPageConsole();
}

}  // namespace vimba
