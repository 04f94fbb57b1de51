// Hostile X servers and clients: a server that is killed under the running
// demo, one that stops answering (SIGSTOP) before SIGTERM comes, one reached
// over a link so slow that a frame takes longer than the watchdog's stall
// (but the server answers) and one over a link that trickles, a screen of
// 16, 30 or 8 bits, another client that grows the demo's window to
// 32767 x 32767 (in the animation, on the text screen, scaled sharp) or
// 8192 x 8192, and a screensaver daemon that names no window. One table;
// each row runs the program on a private Xvfb of its own and checks the exit
// status, standard output and standard error, how soon the program ended,
// that the recording is complete and the screenshot written (or the old
// file untouched where nothing was recorded), and that no process is left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "e2e/window/desktop.h"
#include "platform/present/status_overlay.h"
#include "platform/window/x_connection.h"
#include "support/background_run.h"
#include "support/fake_encoders.h"
#include "support/gif_reader.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

// Xlib last: its macros (None, Status) would shadow names above.
#include <X11/Xlib.h>

namespace vimba {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a step may take on a loaded machine before it counts as failed.
constexpr int kPatienceMs = 30000;
// How soon the program must end once its server died or SIGTERM came.
constexpr std::chrono::milliseconds kPromptly{2000};
// A video's end also waits for the encoder's own work: x264 encodes the
// frames it still holds (a dozen at 1280 x 960), which beside other work on
// two processors took up to 1.6 s. Still well below the 5 s the program
// gives an encoder once it must end, so a wait for a stalled one shows.
constexpr std::chrono::milliseconds kPromptlyWithVideo{3500};
constexpr int kLargestXWindow = 32767;

enum class Where { Window, Root, WindowId };
enum class Peer {
  KillServer,          // the X server dies under the animation
  StopServerThenTerm,  // the server stops answering; a second later SIGTERM
  SlowLinkThenTerm,    // the program's requests come to reach the server at 3 MB/s; SIGTERM
  TricklingLinkThenTerm,  // the same at 0.5 MB/s, a frame taking 10 s; SIGTERM
  GrowWindowThenTerm,  // another client grows the window (to `side` a side); then SIGTERM
  GrowTextScreenThenTerm,  // q; on the text screen another client grows the window; then SIGTERM
  Term,                // SIGTERM while the animation runs
  Nothing,             // the program ends before drawing
};

struct HostileRow {
  const char* name;
  Where where;
  Peer peer;
  const char* kind;                // the recording's kind: "gif" or "mp4"
  const char* screensaverWindow;   // XSCREENSAVER_WINDOW; nullptr: not set
  const char* out;                 // all of standard output, a regex
  const char* err;                 // all of standard error, a regex
  int status;
  bool recorded;                   // a new recording and screenshot; else the old file stays
  const char* scaling = nullptr;   // --scaling; nullptr: the default
  std::chrono::milliseconds promptly = kPromptly;  // how soon the program must end
  int side = kLargestXWindow;      // the grown window's side
  int depth = 24;                  // the screen's bits a pixel
};

const char kWentAway[] = "vimba: the X display ':[0-9]+' went away\n";
const char kStalled[] = "vimba: the X display ':[0-9]+' stopped answering; its connection was closed\n";
// The last line of a run that recorded.
const char kRecorded[] = "vimba: recorded [0-9]+ frames? to 'rec\\.(gif|mp4)' \\([^)]*\\)\n";
// The refusal of XSCREENSAVER_WINDOW's value, which follows in quotes.
const char kNoWindowId[] = "vimba: XSCREENSAVER_WINDOW needs an X window id, decimal or 0x hexadecimal, not '";
const char kNoTrueColour[] = "vimba: the window's visual is not true colour\n";
// The credits, all of standard output after the animation ended as by Esc.
const char kCredits[] = "VIMBA was made by Quelm Wendrak,[^\\x1b\\r]*---------- Vimba says: Koppiekrauw! -----------\n";
// A frame over the slow link: 1280 x 960 pixels of 4 bytes at 3 MB/s.
constexpr double kSlowLink = 3e6, kTricklingLink = 0.5e6;
constexpr std::chrono::milliseconds kSlowFrame{1640};
// How long SIGTERM waits for a call that answers, but slowly.
constexpr std::chrono::milliseconds kSlowCall{5000};
const char kTooSlow[] = "vimba: the X display ':[0-9]+' answered too slowly; its connection was closed\n";

const HostileRow kRows[] = {
    // A lost server ends the desktop window's run at once, as a fault with its
    // line (SDL cannot go on), and a screensaver's as its window going away.
    {"window server killed", Where::Window, Peer::KillServer, "gif", nullptr, "", kWentAway, 1, true},
    {"window server killed video", Where::Window, Peer::KillServer, "mp4", nullptr, "", kWentAway, 1, true},
    {"root server killed", Where::Root, Peer::KillServer, "gif", nullptr, "", kWentAway, 0, true},
    {"window id server killed", Where::WindowId, Peer::KillServer, "gif", nullptr, "", kWentAway, 0, true},
    // A stalled server holds SIGTERM up no longer than a stalled terminal
    // does; the window's run then ends by the signal, as a stalled terminal's.
    {"window server stopped", Where::Window, Peer::StopServerThenTerm, "gif", nullptr, "", kStalled, 128 + SIGTERM,
     true},
    {"window server stopped video", Where::Window, Peer::StopServerThenTerm, "mp4", nullptr, "", kStalled,
     128 + SIGTERM, true},
    {"root server stopped", Where::Root, Peer::StopServerThenTerm, "mp4", nullptr, "", kStalled, 0, true},
    // A server that answers, if slowly, is not taken for a stalled one: a
    // frame takes longer than a stall, and SIGTERM ends the animation once it
    // is presented; but SIGTERM waits for one that trickles 5 s at most.
    {"window slow link", Where::Window, Peer::SlowLinkThenTerm, "gif", nullptr, kCredits, "", 0, true, nullptr,
     kSlowFrame + kPromptly},
    {"window trickling link", Where::Window, Peer::TricklingLinkThenTerm, "gif", nullptr, "", kTooSlow,
     128 + SIGTERM, true, nullptr, kSlowCall + kPromptly},
    // A window grown past any screen costs no more than the screen.
    {"window id grown", Where::WindowId, Peer::GrowWindowThenTerm, "gif", nullptr, "", "", 0, true},
    {"window grown", Where::Window, Peer::GrowWindowThenTerm, "gif", nullptr, kCredits, "", 0, true},
    {"window grown video", Where::Window, Peer::GrowWindowThenTerm, "mp4", nullptr, kCredits, "", 0, true},
    {"window grown sharp", Where::Window, Peer::GrowWindowThenTerm, "gif", nullptr, kCredits, "", 0, true, "sharp"},
    {"window grown 8192", Where::Window, Peer::GrowWindowThenTerm, "gif", nullptr, kCredits, "", 0, true, nullptr,
     kPromptly, 8192},
    // On the text screen, after the animation: SIGTERM ends the program by the signal.
    {"window text screen grown", Where::Window, Peer::GrowTextScreenThenTerm, "gif", nullptr, kCredits, "",
     128 + SIGTERM, true},
    // A screen of 16 bits (5-6-5, as Xvnc often runs) or 30 (10-10-10) is
    // drawn on; one of 8 (a colour map, no true colour) is refused in a line.
    {"root 16-bit screen", Where::Root, Peer::Term, "gif", nullptr, "", "", 0, true, nullptr, kPromptly,
     kLargestXWindow, 16},
    {"root 30-bit screen", Where::Root, Peer::Term, "mp4", nullptr, "", "", 0, true, nullptr, kPromptly,
     kLargestXWindow, 30},
    {"root 8-bit screen", Where::Root, Peer::Nothing, "gif", nullptr, "", kNoTrueColour, 1, false, nullptr,
     kPromptly, kLargestXWindow, 8},
    // A screensaver window named by nonsense is the program's own one-line refusal.
    {"screensaver window garbage", Where::Root, Peer::Nothing, "gif", "garbage", "", kNoWindowId, 2, false},
    {"screensaver window 0", Where::Root, Peer::Nothing, "gif", "0", "", kNoWindowId, 2, false},
    {"screensaver window -1", Where::Root, Peer::Nothing, "gif", "-1", "", kNoWindowId, 2, false},
    {"screensaver window too large", Where::Root, Peer::Nothing, "gif", "0xffffffffff", "", kNoWindowId, 2, false},
};

constexpr std::uint32_t kForeignGrey = 0x808080;

// A window grown past the screen takes no more memory than one picture of
// the largest side drawn (4096 x 4096 pixels of 4 bytes); drawn whole, a
// 32767 x 32767 window takes 4 GB. ThreadSanitizer keeps shadow memory
// beside every byte the program touches, several times as much again, and
// AddressSanitizer keeps the buffers freed at each change of size in its
// quarantine (up to 256 MB) before it gives them back.
constexpr long kScreenFrameKilobytes = 4096L * 4096 * 4 / 1024;
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr long kMemoryFactor = 8;
#else
constexpr long kMemoryFactor = 1;
#endif

// A top-level window of another client, in a process of its own (which, as
// a real client, dies with its server): grey, until the demo paints it.
class ForeignClient {
 public:
  explicit ForeignClient(int w, int h) {
    int fromClient[2];
    if (pipe(fromClient) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fromClient[0]);
      ::Display* x = XOpenDisplay(nullptr);
      if (!x) _exit(1);
      Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(w),
                                          static_cast<unsigned>(h), 0, 0, kForeignGrey);
      XMapWindow(x, window);
      XSync(x, False);
      unsigned long id = window;
      if (write(fromClient[1], &id, sizeof id) != sizeof id) _exit(1);
      pause();  // until killed
      _exit(0);
    }
    close(fromClient[1]);
    if (pid_ < 0 || read(fromClient[0], &id_, sizeof id_) != sizeof id_) id_ = 0;
    close(fromClient[0]);
  }
  ~ForeignClient() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ForeignClient(const ForeignClient&) = delete;
  ForeignClient& operator=(const ForeignClient&) = delete;
  unsigned long id() const { return id_; }

 private:
  pid_t pid_ = -1;
  unsigned long id_ = 0;
};

// What another client does to a window it does not own: makes it `side` x
// `side`, placed so that its centre is the screen's.
bool GrowCentred(unsigned long window, int side) {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  const int screenW = DisplayWidth(x, DefaultScreen(x)), screenH = DisplayHeight(x, DefaultScreen(x));
  XMoveResizeWindow(x, window, -(side - screenW) / 2, -(side - screenH) / 2, static_cast<unsigned>(side),
                    static_cast<unsigned>(side));
  XSync(x, False);
  XCloseDisplay(x);
  return true;
}

// An X server reached over a link that becomes slow: a proxy on a display
// of its own, in a process of its own, that passes every client's requests
// on to the real server, at full speed until Slow() and then at no more
// than its bytes a second in all, and the server's answers back at once.
// Without shared memory (ServerOffers) every picture crosses the link.
class SlowLink {
 public:
  explicit SlowLink(const std::string& serverDisplay) {
    const std::string server = "/tmp/.X11-unix/X" + serverDisplay.substr(1);
    int listener = -1;
    for (int n = 900; n < 1000 && listener < 0; ++n) {
      // The lock file claims the number, as an X server's does, so that no
      // Xvfb of another test takes it.
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
      if (fd < 0) continue;
      char pid[12];
      std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
      if (write(fd, pid, 11) != 11) std::perror("lock");
      close(fd);
      path_ = "/tmp/.X11-unix/X" + std::to_string(n);
      listener = Listen(path_);
      if (listener < 0) {
        unlink(lock.c_str());
        continue;
      }
      lock_ = lock;
      display_ = ":" + std::to_string(n);
    }
    int toProxy[2], fromProxy[2];
    if (listener < 0 || pipe(toProxy) != 0 || pipe(fromProxy) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toProxy[1]);
      close(fromProxy[0]);
      Forward(listener, server, toProxy[0], fromProxy[1]);
    }
    close(listener);
    close(toProxy[0]);
    close(fromProxy[1]);
    to_ = toProxy[1];
    from_ = fromProxy[0];
  }
  // `bytesPerSecond` from the next burst of a client's bytes on (the next
  // frame's picture); true once the link has held some of them back (that
  // picture is crossing it at that speed).
  bool Slow(double bytesPerSecond) {
    char held = 0;
    return write(to_, &bytesPerSecond, sizeof bytesPerSecond) == sizeof bytesPerSecond &&
           read(from_, &held, 1) == 1;
  }
  ~SlowLink() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!display_.empty()) {
      unlink(path_.c_str());
      unlink(lock_.c_str());
    }
  }
  SlowLink(const SlowLink&) = delete;
  SlowLink& operator=(const SlowLink&) = delete;
  const std::string& display() const { return display_; }  // empty: no link

 private:
  static int Listen(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  static int Connect(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  static bool WriteAll(int fd, const char* bytes, ssize_t n) {
    while (n > 0) {
      ssize_t written = write(fd, bytes, static_cast<std::size_t>(n));
      if (written <= 0) return false;
      bytes += written;
      n -= written;
    }
    return true;
  }
  // The proxy's loop: client -> server within the link's budget (refilled
  // as time passes, at most a tenth of a second's worth ahead), server ->
  // client at once. A rate that comes on `commands` holds from the next
  // burst of a client's bytes on, after it was quiet for kQuiet (a frame's
  // picture starts one): until then, and before any rate, full speed. Once
  // a read was cut short by the budget, one byte on `held` says so. A pair
  // whose either end closes is closed.
  [[noreturn]] static void Forward(int listener, const std::string& server, int commands, int held) {
    constexpr std::chrono::milliseconds kQuiet{5};
    struct Pair {
      int client, server;
    };
    std::vector<Pair> pairs;
    double rate = 0, budget = 0, asked = 0;  // rate 0: full speed; asked: the next burst's
    bool told = true;
    auto last = Clock::now(), lastRead = last;
    char buffer[65536];
    for (;;) {
      const auto now = Clock::now();
      budget = rate == 0 ? sizeof buffer
                         : std::min(rate / 10, budget + rate * std::chrono::duration<double>(now - last).count());
      last = now;
      const bool mayRead = budget >= 4096;
      std::vector<pollfd> polled{{listener, POLLIN, 0}, {commands, POLLIN, 0}};
      for (const Pair& p : pairs) {
        polled.push_back({p.client, static_cast<short>(mayRead ? POLLIN : 0), 0});
        polled.push_back({p.server, POLLIN, 0});
      }
      poll(polled.data(), polled.size(), mayRead ? -1 : 10);
      const auto woke = Clock::now();
      const std::size_t polledPairs = pairs.size();  // a pair accepted now waits for the next round
      if ((polled[1].revents & POLLIN) && read(commands, &asked, sizeof asked) != sizeof asked) asked = 0;
      if (polled[0].revents & POLLIN) {
        int client = accept(listener, nullptr, nullptr);
        int upstream = client >= 0 ? Connect(server) : -1;
        if (upstream >= 0) {
          pairs.push_back({client, upstream});
        } else if (client >= 0) {
          close(client);
        }
      }
      for (std::size_t i = 0; i < polledPairs; ++i) {
        const short fromClient = polled[2 + 2 * i].revents, fromServer = polled[3 + 2 * i].revents;
        bool open = true;
        if ((fromClient & (POLLIN | POLLHUP | POLLERR)) && asked != 0 && woke - lastRead >= kQuiet) {
          rate = asked;  // a burst after a quiet spell: the new speed from its first byte
          asked = 0;
          budget = 0;
          told = false;
        }
        // With no budget left the client's bytes wait (a read of 0 bytes
        // would look like its close).
        const std::size_t allowed = std::min(sizeof buffer, static_cast<std::size_t>(budget));
        if ((fromClient & (POLLIN | POLLHUP | POLLERR)) && allowed > 0) {
          ssize_t n = read(pairs[i].client, buffer, allowed);
          open = n > 0 && WriteAll(pairs[i].server, buffer, n);
          budget -= static_cast<double>(std::max<ssize_t>(n, 0));
          lastRead = Clock::now();
          if (!told && n == static_cast<ssize_t>(allowed) && allowed < sizeof buffer) {
            told = write(held, "h", 1) == 1;
          }
        }
        if (open && (fromServer & (POLLIN | POLLHUP | POLLERR))) {
          ssize_t n = read(pairs[i].server, buffer, sizeof buffer);
          open = n > 0 && WriteAll(pairs[i].client, buffer, n);
        }
        if (!open) {
          close(pairs[i].client);
          close(pairs[i].server);
          pairs[i].client = -1;
        }
      }
      pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [](const Pair& p) { return p.client < 0; }),
                  pairs.end());
    }
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string display_, path_, lock_;
};

unsigned long TheRootWindow() {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return 0;
  unsigned long root = DefaultRootWindow(x);
  XCloseDisplay(x);
  return root;
}

// Lit pixels in the window's capture inside `inside` and outside it.
struct Lit {
  long inside = 0, outside = 0;
};
Lit CountLit(const test::Capture& c, int x0, int y0, int w, int h) {
  Lit n;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) + static_cast<std::size_t>(x)] == 0) {
        continue;
      }
      bool in = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
      ++(in ? n.inside : n.outside);
    }
  }
  return n;
}

// The most memory the process has had, in kilobytes (its VmHWM).
long PeakKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

bool OverALink(Peer peer) { return peer == Peer::SlowLinkThenTerm || peer == Peer::TricklingLinkThenTerm; }

class HostileX : public testing::TestWithParam<HostileRow> {
 protected:
  void SetUp() override {
    // Over the slow link, pictures cross it: no shared memory.
    desktop = std::make_unique<test::PrivateDesktop>(
        1280, 1024, test::PrivateDesktop::Access::OwnUser,
        test::ServerOffers{.depth = GetParam().depth, .sharedMemory = !OverALink(GetParam().peer)});
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    if (std::string(GetParam().kind) == "mp4" && test::RealEncoder().empty()) {
      GTEST_SKIP() << "ffmpeg is not installed";
    }
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
  }
  void TearDown() override {
    unsetenv("XSCREENSAVER_WINDOW");
    desktop.reset();
  }
  std::unique_ptr<test::PrivateDesktop> desktop;
  const test::MemoryTempDir temp;
  const std::string& dir = temp.path();
};

TEST_P(HostileX, EndsCleanlyAndKeepsTheRecording) {
  const HostileRow& row = GetParam();
  std::unique_ptr<ForeignClient> client;
  std::vector<std::string> args{"--seed", "13", "--record", "rec." + std::string(row.kind), "--screenshot",
                                "shot.png"};
  if (row.scaling) args.insert(args.end(), {"--scaling", row.scaling});
  switch (row.where) {
    case Where::Window:
      args.insert(args.begin(), {"--display", "window"});
      break;
    case Where::Root:
      args.insert(args.begin(), "--root");
      break;
    case Where::WindowId:
      client = std::make_unique<ForeignClient>(800, 600);
      ASSERT_NE(client->id(), 0u);
      args.insert(args.begin(), {"--window-id", std::to_string(client->id())});
      break;
  }
  const std::string old = "OLD BYTES\n";
  std::ofstream(dir + "/rec." + row.kind) << old;
  if (row.screensaverWindow) setenv("XSCREENSAVER_WINDOW", row.screensaverWindow, 1);

  // The program reaches the server over the slow link; the test directly.
  std::unique_ptr<SlowLink> link;
  if (OverALink(row.peer)) {
    link = std::make_unique<SlowLink>(desktop->display());
    ASSERT_FALSE(link->display().empty()) << "no display number free for the link";
    setenv("DISPLAY", link->display().c_str(), 1);
  }
  test::BackgroundRun run(dir, args);
  setenv("DISPLAY", desktop->display().c_str(), 1);
  unsigned long drawnOn = 0;
  if (row.peer != Peer::Nothing) {
    drawnOn = row.where == Where::Window   ? test::FindWindow("vimba - seed 13", kPatienceMs)
              : row.where == Where::Root ? TheRootWindow()
                                         : client->id();
    ASSERT_NE(drawnOn, 0u) << run.Err();
    // Lit pixels, none of another client's grey left, and on the root
    // window (1280 x 1024, the picture 1280 x 960) the server's own pattern
    // gone from the border below it (the one above says REC): the demo has
    // drawn.
    bool drawn = test::WaitFor(
        [&] {
          test::Capture c = test::CaptureWindow(drawnOn);
          return CountLit(c, 0, 0, c.width, c.height).inside > 50 &&
                 std::find(c.pixels.begin(), c.pixels.end(), kForeignGrey) == c.pixels.end() &&
                 (row.where != Where::Root || CountLit(c, 0, 992, c.width, 32).inside == 0);
        },
        std::chrono::milliseconds(kPatienceMs));
    ASSERT_TRUE(drawn) << "no picture: " << run.Err();
  }

  Clock::time_point asked = Clock::now();
  long peakBefore = 0;
  switch (row.peer) {
    case Peer::KillServer:
      asked = Clock::now();
      desktop->Signal(SIGKILL);
      break;
    case Peer::StopServerThenTerm:
      desktop->Signal(SIGSTOP);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      asked = Clock::now();
      run.Signal(SIGTERM);
      break;
    case Peer::SlowLinkThenTerm:
    case Peer::TricklingLinkThenTerm:
      // SIGTERM once a picture is crossing the link at its new speed.
      ASSERT_TRUE(link->Slow(row.peer == Peer::SlowLinkThenTerm ? kSlowLink : kTricklingLink));
      asked = Clock::now();
      run.Signal(SIGTERM);
      break;
    case Peer::Term:
      asked = Clock::now();
      run.Signal(SIGTERM);
      break;
    case Peer::GrowWindowThenTerm:
    case Peer::GrowTextScreenThenTerm: {
      if (row.peer == Peer::GrowTextScreenThenTerm) {
        // The animation ends; the credits wait on the text screen for a key.
        ASSERT_TRUE(test::SendKeys(drawnOn, {"q"}));
        const std::string signOff = "Koppiekrauw! -----------\n";
        ASSERT_TRUE(test::WaitFor(
            [&] {
              const std::string out = run.Out();
              return out.size() >= signOff.size() && out.compare(out.size() - signOff.size(), signOff.size(), signOff) == 0;
            },
            std::chrono::milliseconds(kPatienceMs)))
            << run.Err();
      }
      peakBefore = PeakKilobytes(run.pid());
      ASSERT_TRUE(GrowCentred(drawnOn, row.side));
      // The picture (or the text screen) fits the 1280 x 1024 screen, centred
      // in the window (so in the screen), and any grey the window had is
      // painted over. A given window says REC in the screen's bar above the
      // picture: those lit pixels are the words'.
      const StatusImage rec = DrawStatus({true, false, ""}, 1280, 1024, {0, 32, 1280, 960});
      Lit lit;
      bool shown = test::WaitFor(
          [&] {
            test::Capture screen = test::CaptureWindow(TheRootWindow());
            lit = CountLit(screen, 0, 32, 1280, 960);
            if (row.where == Where::WindowId) {
              lit.outside -= CountLit(screen, rec.rect.x, rec.rect.y, rec.rect.w, rec.rect.h).inside;
            }
            return screen.width == 1280 && lit.inside > 100 && lit.outside == 0 &&
                   std::find(screen.pixels.begin(), screen.pixels.end(), kForeignGrey) == screen.pixels.end();
          },
          std::chrono::milliseconds(kPatienceMs));
      EXPECT_TRUE(shown) << lit.inside << " lit pixels in the picture's place, " << lit.outside << " outside it";
      ASSERT_EQ(run.Wait(100), -1) << "the program ended when its window grew: " << run.Err();
      long grown = PeakKilobytes(run.pid()) - peakBefore;
      EXPECT_LT(grown, kScreenFrameKilobytes * kMemoryFactor)
          << "the program took " << grown << " KB more for the larger window";
      asked = Clock::now();
      run.Signal(SIGTERM);
      break;
    }
    case Peer::Nothing:
      break;
  }
  int status = run.Wait(kPatienceMs);
  auto took = Clock::now() - asked;
  desktop->Signal(SIGCONT);
  std::cout << "status " << status << ", "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms from the server's death or SIGTERM to the end\n";
  EXPECT_EQ(status, row.status) << run.Err();
  if (row.peer != Peer::Nothing) {
    // A video's row has the encoder's own work on top of the row's bound.
    const auto bound = row.promptly + (std::string(row.kind) == "mp4" ? kPromptlyWithVideo - kPromptly
                                                                      : std::chrono::milliseconds{0});
    EXPECT_LE(took, bound) << "ended "
                               << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                               << " ms after the server died or SIGTERM came";
  }
  EXPECT_TRUE(std::regex_match(run.Out(), std::regex(row.out))) << run.Out();
  std::string err = run.Err();
  // The desktop window names the seed as it ends; a screensaver writes
  // nothing the daemon's log does not need.
  const std::string seed = row.where == Where::Window ? "vimba: seed [0-9]+\n" : "";
  std::string wanted = row.err + seed + std::string(row.recorded ? kRecorded : "");
  if (row.screensaverWindow) wanted = row.err + std::string(row.screensaverWindow) + "'\n";
  EXPECT_TRUE(std::regex_match(err, std::regex(wanted))) << err;

  bool alone = test::WaitFor([&] { return test::ProcessesWorkingIn(dir).empty(); }, std::chrono::seconds(5));
  EXPECT_TRUE(alone) << "a process outlived the program";
  const std::string recording = dir + "/rec." + row.kind;
  if (!row.recorded) {
    EXPECT_EQ(test::ReadWholeFile(recording), old) << "the old recording changed";
    EXPECT_FALSE(fs::exists(dir + "/shot.png"));
    return;
  }
  EXPECT_EQ(test::ReadPngFile(dir + "/shot.png").width, 640) << "no complete screenshot";
  if (std::string(row.kind) == "gif") {
    test::ReadGif gif = test::ReadGifFile(recording);
    EXPECT_TRUE(gif.ok) << "the recording is not a complete GIF";
    EXPECT_GT(gif.frames.size(), 0u);
  } else {
    test::ToolResult probe = test::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                            "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", recording});
    EXPECT_GT(std::atoi(probe.out.c_str()), 0) << "not a complete video";
  }
}

std::string RowName(const testing::TestParamInfo<HostileRow>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

void PrintTo(const HostileRow& row, std::ostream* os) { *os << row.name; }

INSTANTIATE_TEST_SUITE_P(Rows, HostileX, testing::ValuesIn(kRows), RowName);

// A message to a window already gone (as SDL's wake-up of its own event wait
// may reach the server after the window was destroyed, on a second
// connection) is refused by the server; the program goes on, where Xlib's
// own handler would end it with status 1. Any other refusal still ends it
// as Xlib does.
TEST(XRefusals, AMessageToAWindowAlreadyGoneEndsNothing) {
  test::PrivateDesktop desktop(320, 240);
  if (!desktop.available()) GTEST_SKIP() << "Xvfb is not installed";
  auto refused = [](bool guarded, bool message) {
    if (guarded) GuardXConnections();
    ::Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) std::_Exit(3);
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(x, gone);
    if (message) {
      XEvent event{};
      event.xclient.type = ClientMessage;
      event.xclient.window = gone;
      event.xclient.format = 32;
      XSendEvent(x, gone, False, NoEventMask, &event);
    } else {
      XMapWindow(x, gone);
    }
    XSync(x, False);
    std::_Exit(0);
  };
  EXPECT_EXIT(refused(true, true), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(refused(false, true), testing::ExitedWithCode(1), "BadWindow");
  EXPECT_EXIT(refused(true, false), testing::ExitedWithCode(1), "BadWindow");
}

}  // namespace
}  // namespace vimba
