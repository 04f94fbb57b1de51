// The reader side of the terminal benchmarks: runs a program on a new
// pseudo-terminal and takes its output as fast as it comes (or at a set
// number of bytes per second, as a slow terminal would), counting the frames
// it writes: each frame is one synchronized update, ESC [ ? 2026 h ... ESC [
// ? 2026 l. A reader written in Python caps what it measures at some 30
// frames a second; this one keeps up with the program. It answers the
// device attributes (ESC [ c) as a VT220 would, so the program does not wait
// for the answer that every terminal gives.
//
// With --relay it sits between a real terminal (its own standard input and
// output, e.g. an xterm) and the program: the output goes on to the
// terminal with blocking writes and a frame counts once the terminal has
// taken all of it; keys and the terminal's answers go back to the program;
// the pseudo-terminal gets the real one's size in cells and pixels.
//
//   terminal_reader [--size COLSxROWS --cell WxH] [--rate BYTES_PER_S] [--relay]
//                   [--result FILE] -- PROGRAM ARGS...
//
// Prints (or writes to FILE) one line: frames, bytes of frames, seconds from
// the start of the first frame to the end of the last, total bytes read, and
// the program's exit status.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBegin = "\x1b[?2026h";
constexpr std::string_view kEnd = "\x1b[?2026l";

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Finds the frame markers in a stream that arrives in pieces, byte by
// byte, so a marker cut in two is still seen.
class FrameCounter {
 public:
  void Scan(const char* data, std::size_t size) {
    static constexpr std::string_view kMarker = "\x1b[?2026";  // then 'h' (begin) or 'l' (end)
    for (std::size_t i = 0; i < size; ++i) {
      const char c = data[i];
      if (inFrame_) ++frameBytes_;
      if (matched_ == kMarker.size() && (c == 'h' || c == 'l')) {
        matched_ = 0;
        if (c == 'h') {
          inFrame_ = true;
          frameBytes_ = static_cast<long long>(kMarker.size()) + 1;
          if (firstBegin_ < 0) firstBegin_ = Now();
        } else if (inFrame_) {
          inFrame_ = false;
          ++frames_;
          bytes_ += frameBytes_;
          lastEnd_ = Now();
        }
        continue;
      }
      if (matched_ < kMarker.size() && c == kMarker[matched_]) {
        ++matched_;
      } else {
        matched_ = c == '\x1b' ? 1 : 0;
      }
    }
  }

  long long frames() const { return frames_; }
  long long bytes() const { return bytes_; }
  double Seconds() const { return firstBegin_ < 0 || lastEnd_ < 0 ? 0 : lastEnd_ - firstBegin_; }

 private:
  std::size_t matched_ = 0;  // bytes of the marker's common part just seen
  bool inFrame_ = false;
  long long frameBytes_ = 0;
  long long frames_ = 0;
  long long bytes_ = 0;
  double firstBegin_ = -1;
  double lastEnd_ = -1;
};

// The device attributes asked (ESC [ c), in a stream that arrives in
// pieces.
constexpr std::string_view kAttributesQuestion = "\x1b[c";
constexpr std::string_view kAttributesAnswer = "\x1b[?62;22c";  // a VT220 with colour

class QuestionCounter {
 public:
  // How many questions end in these bytes.
  int Scan(const char* data, std::size_t size) {
    int asked = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == kAttributesQuestion[matched_]) {
        if (++matched_ == kAttributesQuestion.size()) {
          ++asked;
          matched_ = 0;
        }
      } else {
        matched_ = data[i] == kAttributesQuestion[0] ? 1 : 0;
      }
    }
    return asked;
  }

 private:
  std::size_t matched_ = 0;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

[[noreturn]] void Usage() {
  std::fputs("usage: terminal_reader [--size COLSxROWS --cell WxH] [--rate BYTES_PER_S] [--relay] "
             "[--result FILE] -- PROGRAM ARGS...\n",
             stderr);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  winsize size{40, 100, 800, 640};
  double rate = 0;
  bool relay = false;
  std::string result;
  int at = 1;
  for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
    std::string_view a = argv[at];
    if (at + 1 >= argc) Usage();
    if (a == "--size") {
      unsigned c = 0, r = 0;
      if (std::sscanf(argv[++at], "%ux%u", &c, &r) != 2) Usage();
      size.ws_col = static_cast<unsigned short>(c);
      size.ws_row = static_cast<unsigned short>(r);
    } else if (a == "--cell") {
      unsigned w = 0, h = 0;
      if (std::sscanf(argv[++at], "%ux%u", &w, &h) != 2) Usage();
      size.ws_xpixel = static_cast<unsigned short>(w);  // per cell until the size is known
      size.ws_ypixel = static_cast<unsigned short>(h);
    } else if (a == "--rate") {
      rate = std::atof(argv[++at]);
    } else if (a == "--relay") {
      relay = true;
    } else if (a == "--result") {
      result = argv[++at];
    } else {
      Usage();
    }
  }
  if (at + 1 >= argc) Usage();
  char** program = argv + at + 1;
  if (relay) {
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
      std::perror("terminal_reader: --relay needs a terminal");
      return 1;
    }
  } else {
    size.ws_xpixel = static_cast<unsigned short>(size.ws_xpixel * size.ws_col);
    size.ws_ypixel = static_cast<unsigned short>(size.ws_ypixel * size.ws_row);
  }

  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("terminal_reader: no pseudo-terminal");
    return 1;
  }
  std::string slaveName = ptsname(master);
  ioctl(master, TIOCSWINSZ, &size);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(127);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    if (!relay) dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) close(slave);
    if (!relay) {
      setenv("TERM", "xterm-256color", 1);
      setenv("COLORTERM", "truecolor", 1);
    }
    unsetenv("TMUX");
    execvp(program[0], program);
    _exit(127);
  }

  termios saved{};
  const bool raw = relay && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios settings = saved;
    cfmakeraw(&settings);
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  }
  FrameCounter counter;
  QuestionCounter attributes;
  std::vector<char> buffer(rate > 0 ? 4096 : 1 << 16);
  long long taken = 0;
  const double start = Now();
  bool input = relay;
  for (;;) {
    if (rate > 0) {
      const double ahead = static_cast<double>(taken) / rate - (Now() - start);
      if (ahead > 0) {
        timespec pause{static_cast<time_t>(ahead), static_cast<long>((ahead - static_cast<time_t>(ahead)) * 1e9)};
        nanosleep(&pause, nullptr);
      }
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    if (poll(fds, input ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (input && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      char keys[256];
      ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
      if (n > 0) {
        WriteAll(master, keys, static_cast<std::size_t>(n));
      } else {
        input = false;
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    ssize_t n = read(master, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: the program and everything on its terminal are gone
    taken += n;
    if (relay && !WriteAll(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(n))) break;
    counter.Scan(buffer.data(), static_cast<std::size_t>(n));
    // Without a terminal behind it, the reader answers the device
    // attributes, as every terminal does, so that the program does not wait
    // for them.
    if (!relay) {
      for (int k = attributes.Scan(buffer.data(), static_cast<std::size_t>(n)); k > 0; --k) {
        WriteAll(master, kAttributesAnswer.data(), kAttributesAnswer.size());
      }
    }
  }
  if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);

  FILE* out = result.empty() ? stdout : std::fopen(result.c_str(), "w");
  if (!out) {
    std::perror("terminal_reader: the result file");
    return 1;
  }
  std::fprintf(out, "frames %lld bytes %lld seconds %.3f read %lld status %d\n", counter.frames(), counter.bytes(),
               counter.Seconds(), taken, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  if (out != stdout) std::fclose(out);
  return 0;
}
