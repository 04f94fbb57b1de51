// Runs the built program as a child process and collects what it did.
#pragma once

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
  int signalAfterMs = -1;     // send `signal` this long after the start
  int signal = 0;
  std::vector<std::pair<std::string, std::string>> env;  // set in the child
  std::string program = VIMBA_BINARY;                      // or VIMBA_FAULT_BINARY
  bool unprivileged = false;  // when run by root, run as nobody so that file permissions apply
};

// Whether a program run as nobody can reach `path` (every directory above it
// searchable by others).
bool ReachableByNobody(const std::string& path);

RunResult RunVimba(const RunOptions& options);

// A fresh empty directory under the system's temporary directory.
std::string MakeTempDir();

}  // namespace vimba::test
