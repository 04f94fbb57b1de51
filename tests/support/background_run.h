// The built program running in the background in a directory of its own,
// standard input /dev/null, its output collected in files there. `cwd`, when
// given, is another directory to run it in (its output stays in `dir`).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vimba::test {

class BackgroundRun {
 public:
  BackgroundRun(const std::string& dir, std::vector<std::string> args,
                const std::string& program = VIMBA_BINARY, const std::string& cwd = "");
  ~BackgroundRun();  // kills the program if it is still running
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  // The exit status (128 + signal after a signal), or -1 if it did not end in time.
  int Wait(int timeoutMs = 15000);
  void Signal(int signal);
  pid_t pid() const { return pid_; }  // -1 once it has ended
  std::string Out() const;
  std::string Err() const;

 private:
  std::string dir_;
  pid_t pid_ = -1;
};

}  // namespace vimba::test
