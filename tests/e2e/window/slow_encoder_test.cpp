// A window that records video while its encoder crawls or stops: the window
// keeps answering (q, the close button, Pause), SIGTERM ends the run with the
// video complete about a second later, and an encoder stopped for 3 s fails
// the recording with one line while the animation goes on. One table; each
// row runs the program on a private Xvfb and checks the exit status, the
// lines on standard error, how soon the program answered and ended, the
// video (every frame the program says it recorded) or the old file, and that
// no process is left.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include "e2e/window/desktop.h"
#include "support/background_run.h"
#include "support/fake_encoders.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPatienceMs = 30000;
// The bounds, from the user's act (a key, the close button, SIGTERM):
// - the window answers: the program reads its events every 10 ms while it
//   waits; 2 s is for a busy machine (before, it never answered).
constexpr int kAnswersMs = 2000;
// - a crawling encoder: the queue holds about a second of its pace, so the
//   video is complete 1 to 2 s later (1.0 to 1.2 s measured at a load of 25
//   on 15 processors, the files in memory); twice the 2 s for a busy
//   machine (a queue sized by the run's rate took 10 to 100 s).
constexpr int kDrainMs = 4000;
// - a stopped encoder, acted on while the program waits for it (its queue
//   full about 1 s after the stop): the stall is said 3 s after the stop,
//   some 2 s after the act; 2 s more for a busy machine.
constexpr int kStallMs = 4000;

enum class Peer { Crawls20, Crawls40, Stopped };
enum class Act { Sigterm, Quit, Close, PauseThenSigterm };

struct EncoderRow {
  const char* name;
  const char* fps;
  Peer peer;
  Act act;
  int status;
  int withinMs;      // the most ms from the last act (SIGTERM, or the key that ends the credits) to the end
  bool onceStalled;  // the act waits for the stall's line; else for the program to wait for the encoder
  bool recorded;     // the video complete; else the old file stays
};

const EncoderRow kRows[] = {
    {"crawling encoder SIGTERM", "60", Peer::Crawls20, Act::Sigterm, 0, kDrainMs, false, true},
    {"crawling encoder at 1000 fps SIGTERM", "1000", Peer::Crawls40, Act::Sigterm, 0, kDrainMs, false, true},
    {"crawling encoder q", "60", Peer::Crawls20, Act::Quit, 0, kDrainMs, false, true},
    {"stopped encoder q", "60", Peer::Stopped, Act::Quit, 2, kStallMs, false, false},
    {"stopped encoder Pause then SIGTERM", "60", Peer::Stopped, Act::PauseThenSigterm, 2, kStallMs, false, false},
    {"stopped encoder close once stalled", "60", Peer::Stopped, Act::Close, 2, kAnswersMs, true, false},
    {"stopped encoder SIGTERM once stalled", "60", Peer::Stopped, Act::Sigterm, 2, kAnswersMs, true, false},
};

const char kWaits[] = "vimba: the video encoder is slower than the animation, which waits for it\n";
const char kStalledLine[] =
    "vimba: 'rec.mp4': recording failed: the video encoder stalled \\(it took nothing for 3 s\\); the file that was "
    "there is left as it was\n";
const char kSignOff[] = "---------- Vimba says: Koppiekrauw! -----------\n";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int FramesOf(const std::string& video) {
  test::ToolResult probe = test::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                          "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", video});
  return std::atoi(probe.out.c_str());
}

class SlowEncoderWindow : public testing::TestWithParam<EncoderRow> {
 protected:
  static void SetUpTestSuite() { desktop = std::make_unique<test::PrivateDesktop>(); }
  static void TearDownTestSuite() { desktop.reset(); }
  void SetUp() override {
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    real = test::RealEncoder();
    if (real.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
  }
  // An encoder that takes at most `perSecond` frames a second, first on the PATH.
  void Crawling(int perSecond) {
    fs::create_directory(dir + "/bin");
    std::ofstream(dir + "/bin/ffmpeg") << "#!/bin/sh\n" << test::CrawlingEncoderScript(real, perSecond) << "\n";
    fs::permissions(dir + "/bin/ffmpeg", fs::perms::owner_all);
    setenv("PATH", (dir + "/bin:" + oldPath).c_str(), 1);
  }

  static std::unique_ptr<test::PrivateDesktop> desktop;
  // In memory: the rows time the program's end, which syncs its files.
  const test::MemoryTempDir temp;
  const std::string& dir = temp.path();
  std::string real, oldPath;
};

std::unique_ptr<test::PrivateDesktop> SlowEncoderWindow::desktop;

TEST_P(SlowEncoderWindow, AnswersEndsInTimeAndKeepsTheFiles) {
  const EncoderRow& row = GetParam();
  const std::string old = "OLD BYTES\n";
  std::ofstream(dir + "/rec.mp4") << old;
  if (row.peer != Peer::Stopped) Crawling(row.peer == Peer::Crawls20 ? 20 : 40);
  test::BackgroundRun run(dir, {"--display", "window", "--fps", row.fps, "--seed", "17", "--record", "rec.mp4"});
  const unsigned long window = test::FindWindow("vimba - seed 17", kPatienceMs);
  ASSERT_NE(window, 0u) << run.Err();

  if (row.peer == Peer::Stopped) {
    // Stopped as a person stops it, once the animation is under way.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    pid_t encoder = 0;
    ASSERT_TRUE(test::WaitFor([&] { return (encoder = test::FirstChildOf(run.pid())) > 0; },
                              std::chrono::milliseconds(kPatienceMs)))
        << "no encoder";
    kill(encoder, SIGSTOP);
    if (row.onceStalled) {
      ASSERT_TRUE(test::WaitFor([&] { return Has(run.Err(), "recording failed"); },
                                std::chrono::milliseconds(kPatienceMs)))
          << run.Err();
      // The animation goes on, unrecorded: the picture changes.
      const test::Capture before = test::CaptureWindow(window);
      EXPECT_TRUE(test::WaitFor([&] { return test::CaptureWindow(window).pixels != before.pixels; }))
          << "the window stood still after the stall";
    }
  }
  if (!row.onceStalled) {
    // The program waits for the encoder, which has shown its pace: the
    // queue is full (about 1 s after a stop, 2 s before the stall).
    ASSERT_TRUE(test::WaitFor([&] { return Has(run.Err(), "slower than the animation"); },
                              std::chrono::milliseconds(kPatienceMs)))
        << run.Err();
  }

  Clock::time_point acted = Clock::now();
  long long answeredMs = -1;  // until the window showed it heard
  switch (row.act) {
    case Act::Sigterm:
      run.Signal(SIGTERM);
      break;
    case Act::Quit:
    case Act::Close: {
      if (row.act == Act::Quit) {
        ASSERT_TRUE(test::SendKeys(window, {"q"}));
      } else {
        ASSERT_TRUE(test::AskWindowToClose(window));
      }
      // The animation ended: the credits, then a key ends the text screen.
      ASSERT_TRUE(test::WaitFor([&] { return Has(run.Out(), kSignOff); }, std::chrono::milliseconds(kPatienceMs)))
          << run.Err();
      answeredMs = MsSince(acted);
      acted = Clock::now();
      ASSERT_TRUE(test::EndCreditsScreen(window, [&] { return run.Out(); }));
      break;
    }
    case Act::PauseThenSigterm:
      ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
      ASSERT_TRUE(test::WaitFor([&] { return Has(test::WindowTitle(window), "paused"); },
                                std::chrono::milliseconds(kPatienceMs)))
          << test::WindowTitle(window);
      answeredMs = MsSince(acted);
      acted = Clock::now();
      run.Signal(SIGTERM);
      break;
  }
  const int status = run.Wait(kPatienceMs);
  const long long endedMs = MsSince(acted);
  std::printf("%s: status %d, answered in %lld ms, ended %lld ms after the last act\n", row.name, status, answeredMs,
              endedMs);
  EXPECT_EQ(status, row.status) << run.Err();
  if (answeredMs >= 0) {
    EXPECT_LE(answeredMs, kAnswersMs) << "the window answered " << answeredMs << " ms after the act";
  }
  EXPECT_LE(endedMs, row.withinMs) << "ended " << endedMs << " ms after the act";
  EXPECT_TRUE(Has(run.Out(), kSignOff)) << run.Out();

  const std::string err = run.Err();
  const std::string recordedLine = "vimba: recorded ([0-9]+) frames to 'rec\\.mp4' \\([^)]*\\)\n";
  std::smatch said;
  // The window names the run's seed as it ends: before the recording's line
  // at the end, after a failure found while the run went on.
  const std::string seed = "vimba: seed 17\n";
  const std::string waits = "(" + std::string(kWaits) + ")?";
  const std::string wanted = row.recorded ? waits + seed + recordedLine
                                          : waits + "(?:" + seed + kStalledLine + "|" + kStalledLine + seed + ")";
  EXPECT_TRUE(std::regex_match(err, said, std::regex(wanted))) << err;
  EXPECT_TRUE(test::WaitFor([&] { return test::ProcessesWorkingIn(dir).empty(); }, std::chrono::seconds(5)))
      << "a process outlived the program";
  if (row.recorded) {
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(FramesOf(dir + "/rec.mp4"), std::stoi(said[2])) << "not every frame shown is in the video";
  } else {
    EXPECT_EQ(test::ReadWholeFile(dir + "/rec.mp4"), old) << "the old recording changed";
  }
}

std::string RowName(const testing::TestParamInfo<EncoderRow>& info) { return test::TestName(info.param.name); }

void PrintTo(const EncoderRow& row, std::ostream* os) { *os << row.name; }

INSTANTIATE_TEST_SUITE_P(Rows, SlowEncoderWindow, testing::ValuesIn(kRows), RowName);

}  // namespace
}  // namespace vimba
