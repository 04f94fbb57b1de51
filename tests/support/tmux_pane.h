// The built program in a real terminal: a pane of a private tmux server,
// with an interactive shell (job control, as a user runs it) that reads the
// terminal's settings (stty -g) before and after the program.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace vimba::test {

class TmuxPane {
 public:
  TmuxPane();  // `available()` is false when tmux is not installed
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;
  bool available() const { return !dir_.empty(); }

  // Variables the program runs with (env's NAME=VALUE words). tmux says
  // TERM=screen, a 16-colour terminal; its 24-bit colours are asked for.
  std::string environment = "COLORTERM=truecolor";

  // Runs `program` with `args` (shell words, redirections allowed) in a new
  // pane of `columns` x `rows`, from `directory` (the build directory when
  // empty), without a desktop, with `environment` set, its standard error
  // into `errorFile` if given (the shell's own messages stay on the pane).
  // The shell script around it outlives Ctrl-C to report the status.
  void Start(int columns, int rows, const std::string& args, const std::string& program = VIMBA_BINARY,
             const std::string& directory = "", const std::string& errorFile = "");

  // A tmux command against this pane's server; its standard output.
  std::string Tmux(const std::string& args);
  void SendKeys(const std::string& keys) { Tmux("send-keys -t t " + keys); }
  std::string CaptureWithColours() { return Tmux("capture-pane -p -e -t t"); }
  std::string CaptureText() { return Tmux("capture-pane -p -J -t t"); }

  // Waits for the program to end; its exit status as the shell saw it, or
  // -1 when it did not end in time.
  int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(15));
  // Sends a signal (by name: TERM, HUP, ...) to the program.
  bool Signal(const std::string& name);
  std::string SettingsBefore() const;
  std::string SettingsAfter() const;
  const std::string& dir() const { return dir_; }

 private:
  std::optional<TempDir> temp_;
  std::string dir_;  // empty when tmux is not installed
  std::string socket_ = "vimba-test-none";
  int runs_ = 0;
};

}  // namespace vimba::test
