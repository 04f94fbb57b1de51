// Start-up of the run-time in a web page: the options come from the page's
// address as well, and there is no file to write.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/run_setup.h"
#include "platform/host/start.h"
#include "platform/options/command_line.h"
#include "platform/process/interrupts.h"
#include "platform/process/termination.h"
#include "platform/web/page_query.h"
#include "platform/web/web_console.h"
#include "platform/web/web_start.h"

namespace vimba {

namespace {

// A bad address ends the program as a bad command line does (status 2), in
// words for a page: it has no --help to point to.
[[noreturn]] void AddressError(const std::string& message) {
  std::fprintf(stderr, "vimba: %s\n", message.c_str());
  ExitProgram(2);
}

// The options of the command line (none in a page) and of the address.
Options PageOptions(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  if (!AppendPageOptions(args, error)) AddressError(error);
  Options options;
  if (ParseCommandLine(args, options, error) == ParseOutcome::Error) AddressError(PageWordedError(error));
  return ParseOptionsOrExit(args);  // --help and --version, as on a command line
}

}  // namespace

void StartRunTime(int argc, char** argv) {
  const Options options = PageOptions(argc, argv);  // a page takes its options from its address
  if (!options.screenshot.empty()) UsageError("this build writes no screenshots");
  if (!options.record.empty()) UsageError("recording is not available in the web page");
  ConnectRun(options);
  InstallInterruptHandlers();
  SetArithmeticAndSeed(options);
  InitPageConsole();
}

}  // namespace vimba
