#include "support/hostile_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace vimba::test {

namespace {

using Clock = std::chrono::steady_clock;

// The shell's reports: a kind, a number and the bytes that go with it.
constexpr char kPid = 'P', kStopped = 'S', kExited = 'E', kQueued = 'Q';
constexpr std::size_t kHeader = 1 + 4 + 4;

constexpr std::string_view kMarkers[] = {
    HostileTerminal::kQuestion,  HostileTerminal::kSixel,     HostileTerminal::kKitty,
    HostileTerminal::kBlocks,    HostileTerminal::kCredits,
    HostileTerminal::kAlternateOn, HostileTerminal::kAlternateOff, HostileTerminal::kPaused,
    HostileTerminal::kRegister16};

// The last bytes of the output kept for a marker cut in two: longer than
// any marker.
constexpr std::size_t kCarried = 64;

// --- the shell: runs in the forked child, async-signal-safe calls only -------

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void Report(int fd, char kind, int value, const char* bytes, std::uint32_t size) {
  char header[kHeader];
  header[0] = kind;
  std::memcpy(header + 1, &value, 4);
  std::memcpy(header + 5, &size, 4);
  WriteAll(fd, header, sizeof header);
  WriteAll(fd, bytes, size);
}

// What waits in the terminal's input queue: what the shell's next read
// would take as typed. Read without waiting, as raw bytes, and taken away.
std::uint32_t TakeQueued(int tty, char* buffer, std::uint32_t room) {
  termios saved{};
  tcgetattr(tty, &saved);
  termios peek = saved;
  peek.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  peek.c_cc[VMIN] = 0;
  peek.c_cc[VTIME] = 0;
  tcsetattr(tty, TCSANOW, &peek);
  std::uint32_t got = 0;
  for (ssize_t n; got < room && (n = read(tty, buffer + got, room - got)) > 0;) got += static_cast<std::uint32_t>(n);
  tcsetattr(tty, TCSANOW, &saved);
  return got;
}

[[noreturn]] void RunShell(const char* tty, int reports, int commands, char* const* argv, char* const* envp,
                           const char* dir, const char* errFile, int stopLookMs) {
  setsid();
  int fd = open(tty, O_RDWR);  // the session's controlling terminal
  if (fd < 0) _exit(120);
  signal(SIGTTOU, SIG_IGN);
  signal(SIGTTIN, SIG_IGN);
  signal(SIGTSTP, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    tcsetpgrp(fd, getpid());
    signal(SIGTTOU, SIG_DFL);
    signal(SIGTTIN, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    int err = open(errFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(err, 2);
    for (int other = 3; other < 1024; ++other) close(other);
    if (chdir(dir) != 0) _exit(126);
    execve(argv[0], argv, envp);
    _exit(127);
  }
  setpgid(pid, pid);
  tcsetpgrp(fd, pid);
  Report(reports, kPid, pid, nullptr, 0);
  static char queued[256 * 1024];
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid) {
      if (errno == EINTR) continue;
      break;
    }
    if (WIFSTOPPED(status)) {
      // The job stopped: the shell has the terminal, and after a while
      // looks at what it would read; then fg.
      tcsetpgrp(fd, getpgrp());
      timespec look{stopLookMs / 1000, (stopLookMs % 1000) * 1'000'000L};
      nanosleep(&look, nullptr);
      Report(reports, kStopped, WSTOPSIG(status), queued, TakeQueued(fd, queued, sizeof queued));
      tcsetpgrp(fd, pid);
      kill(-pid, SIGCONT);
      continue;
    }
    tcsetpgrp(fd, getpgrp());
    Report(reports, kExited, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), nullptr, 0);
    break;
  }
  // The terminal stays this session's until the test is done with it.
  for (char c; read(commands, &c, 1) == 1 && c == 'q';) {
    Report(reports, kQueued, 0, queued, TakeQueued(fd, queued, sizeof queued));
  }
  _exit(0);
}

std::string SettingsOf(const std::string& tty) {
  std::string out;
  if (std::FILE* p = popen(("stty -g -F " + tty + " 2>&1").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

}  // namespace

HostileTerminal::HostileTerminal(winsize size) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pseudo-terminal");
  tty_ = ptsname(master_);
  ioctl(master_, TIOCSWINSZ, &size);
  fcntl(master_, F_SETFL, O_NONBLOCK);
  held_ = open(tty_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  settingsBefore_ = SettingsOf(tty_);
}

HostileTerminal::~HostileTerminal() {
  if (program_ > 0 && !ended_) kill(program_, SIGKILL);
  if (shell_ > 0) {
    if (commands_ >= 0) close(commands_);
    commands_ = -1;
    int status = 0;
    for (int i = 0; i < 100 && waitpid(shell_, &status, WNOHANG) == 0; ++i) Sleep(20);
    kill(shell_, SIGKILL);
    waitpid(shell_, &status, 0);
  }
  ended_ = true;
  stop_ = true;
  if (flood_.joinable()) flood_.join();
  if (pump_.joinable()) pump_.join();
  for (int fd : {master_, held_, reports_, commands_}) {
    if (fd >= 0) close(fd);
  }
}

void HostileTerminal::Start(const std::string& program, const std::vector<std::string>& args,
                            const std::string& dir, int stopLookMs) {
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("TERM=") || v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") ||
        v.starts_with("TMUX=") || v.starts_with("COLORTERM=")) {
      continue;
    }
    env.emplace_back(v);
  }
  env.emplace_back("TERM=xterm-256color");
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string errFile = dir + "/err";

  int reports[2], commands[2];
  if (pipe2(reports, O_CLOEXEC) != 0 || pipe2(commands, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  shell_ = fork();
  if (shell_ == 0) {
    close(reports[0]);
    close(commands[1]);
    RunShell(tty_.c_str(), reports[1], commands[0], argv.data(), envp.data(), dir.c_str(), errFile.c_str(),
             stopLookMs);
  }
  close(reports[1]);
  close(commands[0]);
  reports_ = reports[0];
  commands_ = commands[1];
  pump_ = std::thread([this] { Pump(); });
  if (!WaitForReport(kPid, std::chrono::seconds(10))) throw std::runtime_error("the shell did not start");
}

void HostileTerminal::Pump() {
  char buf[65536];
  auto nextRead = std::chrono::steady_clock::now();
  while (!stop_) {
    const std::size_t slow = slowBytes_;
    const bool resting = slow != 0 && std::chrono::steady_clock::now() < nextRead;
    pollfd fds[2] = {{stalled_ || resting ? -1 : master_, POLLIN, 0}, {reports_, POLLIN, 0}};
    poll(fds, 2, resting ? 5 : 20);
    if (fds[0].revents != 0) {
      ssize_t n = read(master_, buf, slow != 0 ? std::min(slow, sizeof buf) : sizeof buf);
      if (n > 0) {
        if (slow != 0) nextRead = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        TakeOutput(std::string_view(buf, static_cast<std::size_t>(n)));
      } else {
        Sleep(5);  // nobody has the terminal's side open now
      }
    }
    if (fds[1].revents != 0) {
      ssize_t n = read(reports_, buf, sizeof buf);
      if (n > 0) {
        std::lock_guard lock(mutex_);
        reportBytes_.append(buf, static_cast<std::size_t>(n));
        TakeReports();
      } else {
        Sleep(5);
      }
    }
  }
}

void HostileTerminal::TakeOutput(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  std::string window = carry_;
  window.append(bytes);
  for (std::string_view marker : kMarkers) {
    // Each occurrence once: those inside the carried bytes alone were counted before.
    for (std::size_t at = window.find(marker); at != std::string::npos; at = window.find(marker, at + 1)) {
      if (at + marker.size() <= carry_.size()) continue;
      ++counts_[marker];
      lastAt_[marker] = taken_ - static_cast<std::int64_t>(carry_.size()) + static_cast<std::int64_t>(at);
    }
  }
  taken_ += static_cast<std::int64_t>(bytes.size());
  carry_ = window.substr(window.size() > kCarried ? window.size() - kCarried : 0);
}

void HostileTerminal::TakeReports() {
  while (reportBytes_.size() >= kHeader) {
    std::uint32_t size = 0;
    int value = 0;
    std::memcpy(&value, reportBytes_.data() + 1, 4);
    std::memcpy(&size, reportBytes_.data() + 5, 4);
    if (reportBytes_.size() < kHeader + size) return;
    std::string bytes = reportBytes_.substr(kHeader, size);
    switch (reportBytes_[0]) {
      case kPid: program_ = value; break;
      case kStopped: stops_.push_back(bytes); break;
      case kExited:
        status_ = value;
        end_ = Clock::now();
        ended_ = true;
        break;
      case kQueued: queued_.push_back(bytes); break;
      default: break;
    }
    reportBytes_.erase(0, kHeader + size);
  }
}

bool HostileTerminal::WaitForReport(char kind, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    {
      std::lock_guard lock(mutex_);
      if (kind == kPid && program_ > 0) return true;
      if (kind == kExited && ended_) return true;
    }
    Sleep(5);
  }
  return false;
}

bool HostileTerminal::WaitFor(std::string_view marker, int count, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Count(marker) < count) {
    if (Clock::now() >= end || ended_) return Count(marker) >= count;
    Sleep(5);
  }
  return true;
}

bool HostileTerminal::Type(std::string_view bytes, std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (!bytes.empty() && Clock::now() < end) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else {
      pollfd out{master_, POLLOUT, 0};
      poll(&out, 1, 10);
    }
  }
  return bytes.empty();
}

void HostileTerminal::StartFlood() {
  flood_ = std::thread([this] {
    const std::string keys(65536, 'x');
    while (!ended_ && !stop_) {
      ssize_t n = write(master_, keys.data(), keys.size());
      if (n > 0) {
        flooded_ += static_cast<std::uint64_t>(n);
      } else {
        pollfd out{master_, POLLOUT, 0};
        poll(&out, 1, 10);
      }
    }
  });
}

bool HostileTerminal::WaitUntilStalled(std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  int last = -1;
  while (Clock::now() < end) {
    int waiting = 0;
    ioctl(master_, FIONREAD, &waiting);
    if (waiting > 0 && waiting == last) return true;
    last = waiting;
    Sleep(500);
  }
  return false;
}

bool HostileTerminal::WaitUntilBackFromStops(std::size_t atLeast, std::chrono::milliseconds quiet,
                                             std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  std::size_t stops = 0;
  auto since = Clock::now();
  while (Clock::now() < end) {
    std::size_t now = QueuedAtStops().size();
    if (now != stops) {
      stops = now;
      since = Clock::now();
    }
    // The program enters the alternate screen once, and again after each stop.
    bool back = stops >= atLeast && Count(kAlternateOn) >= static_cast<int>(stops) + 1;
    if (back && Clock::now() - since >= quiet) return true;
    Sleep(20);
  }
  return false;
}

void HostileTerminal::Resize(winsize size) { ioctl(master_, TIOCSWINSZ, &size); }

void HostileTerminal::Signal(int signal) {
  {
    std::lock_guard lock(mutex_);
    lastSignal_ = Clock::now();
  }
  kill(program_, signal);
}

void HostileTerminal::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int HostileTerminal::Wait(std::chrono::milliseconds limit) {
  if (!WaitForReport(kExited, limit)) {
    kill(program_, SIGKILL);
    WaitForReport(kExited, std::chrono::seconds(10));
    return -1;
  }
  // The last bytes the program wrote, a stalled terminal's too.
  stalled_ = false;
  Sleep(100);
  std::lock_guard lock(mutex_);
  return status_;
}

double HostileTerminal::SecondsFromLastSignalToEnd() const {
  std::lock_guard lock(mutex_);
  if (lastSignal_ == Clock::time_point{} || !ended_) return 0;
  return std::chrono::duration<double>(end_ - lastSignal_).count();
}

int HostileTerminal::Count(std::string_view marker) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(marker);
  return it == counts_.end() ? 0 : it->second;
}

std::int64_t HostileTerminal::LastAt(std::string_view marker) const {
  std::lock_guard lock(mutex_);
  auto it = lastAt_.find(marker);
  return it == lastAt_.end() ? -1 : it->second;
}

std::string HostileTerminal::QueuedForShell() {
  std::size_t before = 0;
  {
    std::lock_guard lock(mutex_);
    before = queued_.size();
  }
  WriteAll(commands_, "q", 1);
  const auto end = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < end) {
    {
      std::lock_guard lock(mutex_);
      if (queued_.size() > before) return queued_.back();
    }
    Sleep(5);
  }
  return "(the shell did not answer)";
}

std::vector<std::string> HostileTerminal::QueuedAtStops() const {
  std::lock_guard lock(mutex_);
  return stops_;
}

std::string HostileTerminal::SettingsNow() const { return SettingsOf(tty_); }

long HostileTerminal::ProgramPeakKb() const {
  std::ifstream status("/proc/" + std::to_string(program_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::atol(line.c_str() + 6);
  }
  return -1;
}

}  // namespace vimba::test
