#include "support/temp_dir.h"
#include "support/tmux_pane.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/run_program.h"

namespace vimba::test {

TmuxPane::TmuxPane() {
  if (!OnPath("tmux")) return;
  dir_ = temp_.emplace().path();
  std::ofstream(dir_ + "/tmux.conf") << "set -g remain-on-exit on\nset -g status off\n";
}

TmuxPane::~TmuxPane() {
  if (dir_.empty()) return;
  Tmux("kill-server");
}

std::string TmuxPane::Tmux(const std::string& args) {
  std::string command = "env -u TMUX tmux -L " + socket_ + " -f " + dir_ + "/tmux.conf " + args + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

void TmuxPane::Start(int columns, int rows, const std::string& args, const std::string& program,
                     const std::string& directory, const std::string& errorFile) {
  for (const char* old : {"/before", "/after", "/status", "/pid"}) std::filesystem::remove(dir_ + old);
  // A server of its own for every run: a killed server may still hold its socket.
  Tmux("kill-server");
  socket_ = "vimba-test-" + std::to_string(getpid()) + "-" + std::to_string(++runs_);
  std::ofstream(dir_ + "/run.sh")
      << "trap : INT\n"
      << "cd '" << (directory.empty() ? std::string(VIMBA_BUILD_DIR) : directory) << "'\n"
      << "stty -g > '" << dir_ << "/before'\n"
      << "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM -u NO_COLOR " << environment << " sh -c 'echo $$ > \"" << dir_
      << "/pid\"; exec \"$0\" \"$@\"" << (errorFile.empty() ? "" : " 2> \"" + errorFile + "\"") << "' '"
      << program << "' " << args << "\n"
      << "status=$?\n"
      << "stty -g > '" << dir_ << "/after'\n"
      << "echo $status > '" << dir_ << "/status'\n";
  Tmux("new-session -d -s t -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " 'env PS1=\"$ \" bash --norc --noprofile -i'");
  WaitFor([&] { return CaptureText().find('$') != std::string::npos; });  // the shell is ready
  SendKeys("'sh " + dir_ + "/run.sh' Enter");
}

int TmuxPane::WaitForExit(std::chrono::milliseconds limit) {
  if (!WaitFor([&] { return !ReadWholeFile(dir_ + "/status").empty(); }, limit)) return -1;
  return std::stoi(ReadWholeFile(dir_ + "/status"));
}

bool TmuxPane::Signal(const std::string& name) {
  std::string pid = ReadWholeFile(dir_ + "/pid");
  return !pid.empty() && std::system(("kill -" + name + " " + pid).c_str()) == 0;
}

std::string TmuxPane::SettingsBefore() const { return ReadWholeFile(dir_ + "/before"); }
std::string TmuxPane::SettingsAfter() const { return ReadWholeFile(dir_ + "/after"); }

}  // namespace vimba::test
