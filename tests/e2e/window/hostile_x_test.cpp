// Hostile X servers and clients: a server that is killed under the running
// demo, one that stops answering (SIGSTOP) before SIGTERM comes, another
// client that grows the demo's window to 32767 x 32767, and a screensaver
// daemon that names no window. One table; each row runs the program on a
// private Xvfb of its own and checks the exit status, standard output and
// standard error, how soon the program ended, that the recording is
// complete and the screenshot written (or the old file untouched where
// nothing was recorded), and that no process is left.
#include <gtest/gtest.h>

#include <signal.h>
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
#include "support/background_run.h"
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
  GrowWindowThenTerm,  // another client grows the window to 32767 x 32767; then SIGTERM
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
};

const char kWentAway[] = "vimba: the X display :[0-9]+ went away\n";
const char kStalled[] = "vimba: the X display :[0-9]+ stopped answering; its connection was closed\n";
// The last line of a run that recorded.
const char kRecorded[] = "vimba: recorded [0-9]+ frames? to rec\\.(gif|mp4) \\([^)]*\\)\n";
const char kNoWindowId[] = "vimba: XSCREENSAVER_WINDOW needs an X window id, decimal or 0x hexadecimal, not '";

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
    // A window grown past any screen costs no more than the screen.
    {"window id grown", Where::WindowId, Peer::GrowWindowThenTerm, "gif", nullptr, "", "", 0, true},
    // A screensaver window named by nonsense is the program's own one-line refusal.
    {"screensaver window garbage", Where::Root, Peer::Nothing, "gif", "garbage", "", kNoWindowId, 2, false},
    {"screensaver window 0", Where::Root, Peer::Nothing, "gif", "0", "", kNoWindowId, 2, false},
    {"screensaver window -1", Where::Root, Peer::Nothing, "gif", "-1", "", kNoWindowId, 2, false},
    {"screensaver window too large", Where::Root, Peer::Nothing, "gif", "0xffffffffff", "", kNoWindowId, 2, false},
};

constexpr std::uint32_t kForeignGrey = 0x808080;

// A top-level window of another client, in a process of its own (which, as
// a real client, dies with its server): grey, until the demo paints it.
// Grow() makes it 32767 x 32767, placed so its centre is the screen's.
class ForeignClient {
 public:
  explicit ForeignClient(int w, int h) {
    int toClient[2], fromClient[2];
    if (pipe(toClient) != 0 || pipe(fromClient) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(toClient[1]);
      close(fromClient[0]);
      ::Display* x = XOpenDisplay(nullptr);
      if (!x) _exit(1);
      Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(w),
                                          static_cast<unsigned>(h), 0, 0, kForeignGrey);
      XMapWindow(x, window);
      XSync(x, False);
      unsigned long id = window;
      if (write(fromClient[1], &id, sizeof id) != sizeof id) _exit(1);
      char command = 0;
      while (read(toClient[0], &command, 1) == 1) {
        int screenW = DisplayWidth(x, DefaultScreen(x)), screenH = DisplayHeight(x, DefaultScreen(x));
        XMoveResizeWindow(x, window, -(kLargestXWindow - screenW) / 2, -(kLargestXWindow - screenH) / 2,
                          kLargestXWindow, kLargestXWindow);
        XSync(x, False);
        if (write(fromClient[1], &command, 1) != 1) _exit(1);
      }
      _exit(0);
    }
    close(toClient[0]);
    close(fromClient[1]);
    to_ = toClient[1];
    from_ = fromClient[0];
    if (pid_ < 0 || read(from_, &id_, sizeof id_) != sizeof id_) id_ = 0;
  }
  ~ForeignClient() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ForeignClient(const ForeignClient&) = delete;
  ForeignClient& operator=(const ForeignClient&) = delete;
  unsigned long id() const { return id_; }
  bool Grow() {
    char command = 'g';
    return write(to_, &command, 1) == 1 && read(from_, &command, 1) == 1;
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  unsigned long id_ = 0;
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

class HostileX : public testing::TestWithParam<HostileRow> {
 protected:
  void SetUp() override {
    desktop = std::make_unique<test::PrivateDesktop>();
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    if (std::string(GetParam().kind) == "mp4" && test::RunTool({"sh", "-c", "command -v ffmpeg"}).status != 0) {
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

  test::BackgroundRun run(dir, args);
  unsigned long drawnOn = 0;
  if (row.peer != Peer::Nothing) {
    drawnOn = row.where == Where::Window   ? test::FindWindow("vimba - seed 13", kPatienceMs)
              : row.where == Where::Root ? TheRootWindow()
                                         : client->id();
    ASSERT_NE(drawnOn, 0u) << run.Err();
    // Lit pixels, none of another client's grey left, and on the root
    // window (1280 x 1024, the picture 1280 x 960) the server's own pattern
    // gone from the border: the demo has drawn.
    bool drawn = test::WaitFor(
        [&] {
          test::Capture c = test::CaptureWindow(drawnOn);
          return CountLit(c, 0, 0, c.width, c.height).inside > 50 &&
                 std::find(c.pixels.begin(), c.pixels.end(), kForeignGrey) == c.pixels.end() &&
                 (row.where != Where::Root || CountLit(c, 0, 32, c.width, 960).outside == 0);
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
    case Peer::GrowWindowThenTerm: {
      peakBefore = PeakKilobytes(run.pid());
      ASSERT_TRUE(client->Grow());
      std::this_thread::sleep_for(std::chrono::seconds(1));
      ASSERT_EQ(run.Wait(100), -1) << "the program ended when its window grew: " << run.Err();
      // The picture fits the 1280 x 1024 screen, centred in the window (so in
      // the screen), and the grey the window had is painted over.
      test::Capture screen = test::CaptureWindow(TheRootWindow());
      ASSERT_EQ(screen.width, 1280);
      Lit lit = CountLit(screen, 0, 32, 1280, 960);
      EXPECT_GT(lit.inside, 100);
      EXPECT_EQ(lit.outside, 0);
      long grown = PeakKilobytes(run.pid()) - peakBefore;
      EXPECT_LT(grown, 64 * 1024) << "the program took " << grown << " KB more for the larger window";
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
    EXPECT_LE(took, std::string(row.kind) == "mp4" ? kPromptlyWithVideo : kPromptly) << "ended "
                               << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                               << " ms after the server died or SIGTERM came";
  }
  EXPECT_TRUE(std::regex_match(run.Out(), std::regex(row.out))) << run.Out();
  std::string err = run.Err();
  if (row.peer == Peer::Nothing) {
    EXPECT_EQ(err, kNoWindowId + std::string(row.screensaverWindow) + "'\n");
  } else {
    EXPECT_TRUE(std::regex_match(err, std::regex(row.err + std::string(row.recorded ? kRecorded : ""))))
        << err;
  }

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

}  // namespace
}  // namespace vimba
