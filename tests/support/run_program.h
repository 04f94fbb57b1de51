// Runs the built program as a child process and collects what it did.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vimba::test {

struct RunResult {
  int status = -1;     // exit status, or 128 + signal
  std::string out;     // standard output
  std::string err;     // standard error
};

struct RunOptions {
  std::vector<std::string> args;
  std::string input;          // written to a pipe on standard input
  bool inputIsPipe = true;    // false: standard input is /dev/null
  std::string directory;      // working directory; empty: the build directory
  // Sends `signal` this long after the animation started: after the program
  // read the driver file in its working directory, which must hold one
  // (read_watch.h). Counting from the fork would time the machine's start of
  // a process too.
  int signalAfterMs = -1;
  int signal = 0;
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  std::string program = VIMBA_BINARY;                      // or VIMBA_FAULT_BINARY
  bool unprivileged = false;  // when run by root, run as nobody (after entering `directory`)
};

// Whether a program run as nobody can reach `path` (every directory above it
// searchable by others).
bool ReachableByNobody(const std::string& path);

RunResult RunVimba(const RunOptions& options);

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// The driver file the build made, byte for byte.
std::string GoodDriverBytes();

// The line on standard error of VIMBA_BINARY_WITHOUT_DRIVER (a copy of the
// program with no driver file beside it or in its data folder) run in a
// folder that has none either: it names every place looked in.
std::string DriverNotFoundLine();

// Where `tool` is found on PATH as a program this process may run; empty
// when it is not.
std::string FindOnPath(const std::string& tool);
inline bool OnPath(const std::string& tool) { return !FindOnPath(tool).empty(); }

// The processes (their ids) whose working directory is `dir` or lies in it:
// the program and anything it started (an encoder) that did not change it.
std::vector<int> ProcessesWorkingIn(const std::string& dir);

// Standard error without the line "vimba: seed N" that terminal and headless
// runs write at the end, for tests about the other lines.
std::string WithoutSeedLine(const std::string& err);

// `words` as the name of a test case: every character that is not a letter
// or a digit becomes '_'.
std::string TestName(std::string words);

// Polls `condition` every 50 ms until it holds or `limit` has passed.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace vimba::test
