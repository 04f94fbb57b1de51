#include "platform/terminal/tty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/process/clock.h"
#include "platform/process/exit_hooks.h"
#include "platform/process/interrupts.h"
#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/escapes.h"

namespace vimba {

namespace {

// Alternate screen, cursor hidden, no automatic wrap at the last column.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// After the end of a synchronized frame (in case one was cut short) and the
// terminal's own colours: wrap and cursor back, normal screen.
constexpr std::string_view kLeave = "\x1b[?7h\x1b[?25h\x1b[?1049l";

// Read by the stop, continue and crash signal handlers.
struct Session {
  int inFd = -1;
  int outFd = -1;    // the program's standard output
  int writeFd = -1;  // the terminal opened anew, non-blocking, for the program's drawing
  int readFd = -1;   // and for reading what it sends
  bool screen = false;  // the alternate screen is used (not in a keys-only session)
  termios saved{};
  termios raw{};
};
Session session;
volatile std::sig_atomic_t begun = 0;  // a session exists
volatile std::sig_atomic_t on = 0;     // its modes are in effect
volatile std::sig_atomic_t cutShort = 0;  // a frame is half written
volatile std::sig_atomic_t entries = 0;

// Answers to the device attributes the terminal owes, and until when they
// are waited for (the program's clock). Changed by the signal handlers too.
std::atomic<int> owed{0};
std::atomic<std::int64_t> owedUntilNs{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free,
              "the signal handlers use them");

// How long a terminal may go without taking any output before it counts as
// stalled (a closed connection): longer than a busy terminal emulator's
// pause, shorter than the 2 s a termination signal may take to end the
// program.
constexpr std::int64_t kStallNs = 1'500'000'000;

// When the terminal last took output (the program's clock): a terminal that
// is slow to read, as one on a busy machine, takes some now and then; a
// stalled one takes none.
std::atomic<std::int64_t> lastTakenNs{0};
void NoteOutputTaken() { lastTakenNs.store(NowNs(), std::memory_order_relaxed); }
// When the terminal counts as stalled if it takes nothing more until then.
std::int64_t StalledAtNs() { return lastTakenNs.load(std::memory_order_relaxed) + kStallNs; }

// The pixel protocol's own modes (SetGraphicsModes), read by the signal
// handlers.
struct ExtraModes {
  char enter[64] = {};
  char leave[64] = {};
  std::size_t enterSize = 0;
  std::size_t leaveSize = 0;
};
ExtraModes extra;

void WriteEnter(int fd);

termios RawFrom(const termios& saved) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;  // Ctrl-C stays the break key, Ctrl-Z stops
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Ctrl-\ would end the program by SIGQUIT with the terminal left raw: it
  // becomes an ordinary key.
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  return raw;
}

// A stop (Ctrl-Z) races with the shell taking the terminal back: the
// settings are restored even when the shell was first, which a process
// outside the foreground may only do with SIGTTOU blocked.
class TtouBlocked {
 public:
  TtouBlocked() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &old_);
  }
  ~TtouBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  TtouBlocked(const TtouBlocked&) = delete;
  TtouBlocked& operator=(const TtouBlocked&) = delete;

 private:
  sigset_t old_;
};

bool InForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// The terminal behind `fd` opened once more (`access`: O_RDONLY or
// O_WRONLY), with a description of its own that can be non-blocking without
// affecting the shell; `fd` itself when that fails.
int NonBlockingCopy(int fd, int access) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  int copy = open(self.c_str(), access | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (copy < 0 || !isatty(copy)) {
    if (copy >= 0) close(copy);
    return fd;
  }
  return copy;
}

void LeaveOnCrash() { LeaveTerminalSession(); }

// Finds the answers to the device attributes (CSI ? parameters c) in the
// bytes a terminal sends, one byte at a time. Async-signal-safe.
class AttributesAnswer {
 public:
  // True when `b` ends such an answer.
  bool Feed(char b) {
    switch (state_) {
      case State::Ground: break;
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          return false;
        }
        state_ = State::Ground;
        break;
      case State::Csi:
        if (b == '?') {
          state_ = State::Parameters;
          return false;
        }
        state_ = State::Ground;
        break;
      case State::Parameters:
        if ((b >= '0' && b <= '9') || b == ';') return false;
        state_ = State::Ground;
        if (b == 'c') return true;
        break;
    }
    if (b == '\x1b') state_ = State::Escape;
    return false;
  }

 private:
  enum class State { Ground, Escape, Csi, Parameters };
  State state_ = State::Ground;
};

// How long giving the terminal back waits for the answers it owes, at
// most: a stop (Ctrl-Z) stays prompt, and an interrupt ends the program at
// once, however long the answers were awaited for.
constexpr std::int64_t kOwedWaitNs = 1'000'000'000;
constexpr std::int64_t kOwedWaitUrgentNs = 250'000'000;

// Reads what the terminal sends until it has given every answer it owes,
// at most until their deadline (and kOwedWaitNs from now); what it reads is
// dropped. Async-signal-safe.
void ReadOwedAnswers() {
  AttributesAnswer answer;
  char bytes[512];
  const std::int64_t until =
      std::min<std::int64_t>(owedUntilNs, NowNs() + (ExitIsUrgent() ? kOwedWaitUrgentNs : kOwedWaitNs));
  while (owed > 0) {
    const std::int64_t left = until - NowNs();
    if (left <= 0) break;
    pollfd in{session.readFd, POLLIN, 0};
    int ready = poll(&in, 1, static_cast<int>(left / 1'000'000 + 1));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = read(session.readFd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // the terminal is gone
    for (ssize_t i = 0; i < n; ++i) {
      if (answer.Feed(bytes[i])) --owed;
    }
  }
  owed = 0;
}

void WriteEnter(int fd) {
  WriteAllBytes(fd, kEnter);
  WriteAllBytes(fd, std::string_view(extra.enter, extra.enterSize));
}

bool RawModeTookEffect(int fd) {
  termios now{};
  if (tcgetattr(fd, &now) != 0) return false;
  return (now.c_lflag & (ECHO | ICANON)) == 0 && (now.c_lflag & ISIG) != 0;
}

}  // namespace

bool ReadTerminalSize(int fd, TerminalSize& size) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) != 0) return false;
  size.columns = w.ws_col;
  size.rows = w.ws_row;
  size.cellWidth = w.ws_col > 0 ? w.ws_xpixel / w.ws_col : 0;
  size.cellHeight = w.ws_row > 0 ? w.ws_ypixel / w.ws_row : 0;
  if (!PlausibleCell(size.cellWidth, size.cellHeight)) size.cellWidth = size.cellHeight = 0;
  return true;
}

bool WriteAllBytes(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN) return false;
      // A terminal that takes no output (a stalled connection) must not
      // keep the program from ending: once it must, the rest is given up.
      // A termination signal that only ends the animation lets a terminal
      // that still takes output, if slowly, have the rest: the credits follow.
      const bool slowNotStalled = OnlyQuitPending() && NowNs() < StalledAtNs();
      if (ExitIsUrgent() && !slowNotStalled) {
        // Nor could it show the credits: a termination request then ends the
        // program instead of the animation.
        if (PendingTerminationSignal() != 0) SetClosingEndsAnimation(nullptr);
        return false;
      }
      if (errno == EAGAIN) {
        pollfd out{fd, POLLOUT, 0};
        poll(&out, 1, 100);  // a signal ends the wait early
      }
      continue;
    }
    if (n > 0) NoteOutputTaken();
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteTerminalOutput(std::string_view bytes) {
  return begun && on && WriteAllBytes(session.writeFd, bytes);
}

long WriteTerminalOutputNow(std::string_view bytes) {
  if (!begun || !on) return -1;
  ssize_t n = write(session.writeFd, bytes.data(), bytes.size());
  if (n > 0) NoteOutputTaken();
  if (n >= 0) return static_cast<long>(n);
  return errno == EAGAIN || errno == EINTR ? 0 : -1;
}

bool WaitTerminalWritable(int timeoutMs) {
  if (!begun || !on) return false;
  pollfd out{session.writeFd, POLLOUT, 0};
  return poll(&out, 1, timeoutMs) > 0;
}

bool TerminalTakesOutput() {
  const std::int64_t end = StalledAtNs();
  for (;;) {
    if (!begun || !on) return false;
    const std::int64_t left = end - NowNs();
    pollfd out{session.writeFd, POLLOUT, 0};
    int ready = poll(&out, 1, left > 0 ? static_cast<int>(left / 1'000'000 + 1) : 0);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR || left <= 0) return false;
  }
}

int TerminalInputFd() { return begun ? session.readFd : -1; }

void OweDeviceAttributes(std::int64_t deadlineNs) {
  owedUntilNs = deadlineNs;
  ++owed;
}

void DeviceAttributesCame() {
  int now = owed;
  while (now > 0 && !owed.compare_exchange_weak(now, now - 1)) {
  }
}

void SetOutputCutShort(bool cutShortNow) { cutShort = cutShortNow ? 1 : 0; }

void SetGraphicsModes(std::string_view enter, std::string_view leave) {
  if (enter.size() >= sizeof extra.enter || leave.size() >= sizeof extra.leave) return;
  ExtraModes modes;
  enter.copy(modes.enter, enter.size());
  leave.copy(modes.leave, leave.size());
  modes.enterSize = enter.size();
  modes.leaveSize = leave.size();
  // The signal handlers read it: none runs while it changes.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  extra = modes;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (begun && session.screen) WriteAllBytes(session.writeFd, enter);
}

unsigned TerminalSessionEntries() { return static_cast<unsigned>(entries); }

bool BeginTerminalSession(int inFd, int outFd, bool screen, std::string& reason) {
  if (!isatty(inFd)) {
    reason = "standard input is not a terminal, so keys cannot be read from it";
    return false;
  }
  if (!screen && !InForeground(inFd)) {
    reason = "the terminal belongs to another job";
    return false;
  }
  termios saved{};
  if (tcgetattr(inFd, &saved) != 0) {
    reason = "the terminal's settings cannot be read";
    return false;
  }
  termios raw = RawFrom(saved);
  if (tcsetattr(inFd, TCSAFLUSH, &raw) != 0 || !RawModeTookEffect(inFd)) {
    tcsetattr(inFd, TCSANOW, &saved);
    reason = "the terminal cannot be put into raw mode";
    return false;
  }
  static bool crashHookAdded = false;
  if (!crashHookAdded) {
    AddCrashHook(LeaveOnCrash);
    crashHookAdded = true;
  }
  int writeFd = screen ? NonBlockingCopy(outFd, O_WRONLY) : outFd;
  int readFd = NonBlockingCopy(inFd, O_RDONLY);
  session = Session{inFd, outFd, writeFd, readFd, screen, saved, raw};
  extra = ExtraModes{};
  owed = 0;
  begun = 1;
  on = 1;
  entries = entries + 1;
  NoteOutputTaken();  // a stall counts from the start of the session at most
  if (screen) WriteEnter(session.writeFd);
  return true;
}

void LeaveTerminalSession() {
  if (!begun || !on) return;
  on = 0;
  int savedErrno = errno;
  TtouBlocked ttou;
  if (session.screen) {
    if (ExitIsUrgent()) {
      // Ending on an interrupt: what the terminal has not taken yet is given
      // up (it may never take it), and a sequence cut short is cancelled.
      tcflush(session.writeFd, TCOFLUSH);
      WriteAllBytes(session.writeFd, kCancelSequence);
      cutShort = 0;
    } else if (cutShort) {
      // A picture's sequence written only in part (its rest is dropped).
      WriteAllBytes(session.writeFd, kCancelSequence);
      cutShort = 0;
    }
    WriteAllBytes(session.writeFd, std::string_view(extra.leave, extra.leaveSize));
    WriteAllBytes(session.writeFd, kEndSynchronized);
    WriteAllBytes(session.writeFd, kDefaultColours);
    WriteAllBytes(session.writeFd, kLeave);
  }
  // The terminal's answers and the keys typed for the program are not the
  // shell's to read.
  ReadOwedAnswers();
  tcflush(session.inFd, TCIFLUSH);
  tcsetattr(session.inFd, TCSANOW, &session.saved);
  errno = savedErrno;
}

void ReenterTerminalSession() {
  // Continued in the background (bg): the terminal belongs to the shell.
  if (!begun || on || !InForeground(session.inFd)) return;
  int savedErrno = errno;
  tcsetattr(session.inFd, TCSAFLUSH, &session.raw);
  if (session.screen) WriteEnter(session.writeFd);
  entries = entries + 1;
  on = 1;
  errno = savedErrno;
}

void EndTerminalSession() {
  LeaveTerminalSession();
  if (begun && session.writeFd != session.outFd) close(session.writeFd);
  if (begun && session.readFd != session.inFd) close(session.readFd);
  begun = 0;
}

bool TerminalSessionOn() { return begun && on; }

}  // namespace vimba
