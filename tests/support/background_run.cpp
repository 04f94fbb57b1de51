#include "support/background_run.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/run_program.h"

namespace vimba::test {

BackgroundRun::BackgroundRun(const std::string& dir, std::vector<std::string> args, const std::string& program,
                             const std::string& cwd)
    : dir_(dir) {
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (!freopen("/dev/null", "r", stdin) || !freopen("out.txt", "w", stdout) ||
        !freopen("err.txt", "w", stderr)) {
      _exit(126);
    }
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
}

BackgroundRun::~BackgroundRun() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int BackgroundRun::Wait(int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

void BackgroundRun::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

std::string BackgroundRun::Out() const { return ReadWholeFile(dir_ + "/out.txt"); }
std::string BackgroundRun::Err() const { return ReadWholeFile(dir_ + "/err.txt"); }

}  // namespace vimba::test
