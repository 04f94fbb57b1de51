#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>

#include "support/read_watch.h"

namespace vimba::test {

namespace {

void ReadInto(int fd, std::string& out, bool& open) {
  char buf[4096];
  ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    out.append(buf, static_cast<std::size_t>(n));
  } else {
    open = false;
  }
}

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string GoodDriverBytes() { return ReadWholeFile(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI"); }

std::string TestName(std::string words) {
  for (char& c : words) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return words;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

std::string FindOnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = end > start ? folders.substr(start, end - start) : ".";
    candidate += '/';
    candidate += tool;
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return "";
}

std::vector<int> ProcessesWorkingIn(const std::string& dir) {
  std::vector<int> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code gone;  // the process may end meanwhile; a zombie has no directory
    std::string cwd = std::filesystem::read_symlink(entry.path() / "cwd", gone).string();
    if (!gone && (cwd == dir || cwd.rfind(dir + "/", 0) == 0)) found.push_back(std::stoi(name));
  }
  return found;
}

std::string DriverNotFoundLine() {
  std::filesystem::path bin = std::filesystem::path(VIMBA_BINARY_WITHOUT_DRIVER).parent_path();
  std::filesystem::path data = (bin / VIMBA_DATA_FROM_BIN).lexically_normal();
  return "vimba: 'SVGA256.BGI': not found in the current directory, '" + data.string() + "' or '" +
         bin.string() + "'\n";
}

bool ReachableByNobody(const std::string& path) {
  for (std::filesystem::path p = std::filesystem::absolute(path).parent_path(); !p.empty();
       p = p.parent_path()) {
    struct stat info {};
    if (stat(p.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
    if (p == p.root_path()) break;
  }
  return true;
}

RunResult RunVimba(const RunOptions& options) {
  const std::string dir = options.directory.empty() ? VIMBA_BUILD_DIR : options.directory;
  std::optional<ReadWatch> animating;
  if (options.signalAfterMs >= 0) animating.emplace(DriverFileIn(dir));
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid == 0) {
    if (options.inputIsPipe) {
      dup2(in[0], 0);
    } else {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    // The directory first, then the user: as `cd DIR && su nobody -c vimba`,
    // which leaves nobody in a directory it may not be able to search.
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.unprivileged && geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    std::vector<std::string> args{options.program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Small inputs fit in the pipe's buffer; the write never blocks.
  if (!options.input.empty()) {
    [[maybe_unused]] ssize_t n = write(in[1], options.input.data(), options.input.size());
  }
  close(in[1]);
  RunResult result;
  bool outOpen = true, errOpen = true, signalled = !animating;
  std::optional<std::chrono::steady_clock::time_point> started;  // the animation's
  // A program that never gets to its animation is signalled all the same,
  // long after, so that the test fails instead of waiting for ever.
  const auto latest = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (outOpen || errOpen) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    poll(fds, 2, 10);
    if (fds[0].revents) ReadInto(out[0], result.out, outOpen);
    if (fds[1].revents) ReadInto(err[0], result.err, errOpen);
    if (!started && animating && animating->Read()) started = std::chrono::steady_clock::now();
    const auto now = std::chrono::steady_clock::now();
    if (!signalled && ((started && now - *started >= std::chrono::milliseconds(options.signalAfterMs)) ||
                       now > latest)) {
      kill(pid, options.signal);
      signalled = true;
    }
  }
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

std::string WithoutSeedLine(const std::string& err) {
  return std::regex_replace(err, std::regex("(^|\n)vimba: seed [0-9]+\n"), "$1");
}

}  // namespace vimba::test
