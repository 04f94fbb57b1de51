// Every way out of the program, run as a user runs it: the exit status, what
// is on standard output and standard error, no process left behind, and a
// complete recording.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/record/video_recorder.h"
#include "support/gif_reader.h"
#include "support/run_program.h"

namespace vimba {
namespace {

using test::RunOptions;
using test::RunVimba;

const char kNotInitialized[] = "BGI Error: Graphics not initialized \\(use InitGraph\\)\n";

enum class Driver { Good, Missing, Corrupt };

struct WayOut {
  const char* name;
  std::string keys;       // on standard input
  int signal;             // sent after 300 ms, or 0
  bool fault;             // run the program with a planted run-time error
  Driver driver;
  int status;
  const char* out;        // a regular expression for all of standard output
};

const WayOut kWaysOut[] = {
    {"q", "q", 0, false, Driver::Good, 0, "VIMBA was made by[^]*Koppiekrauw! -----------\n"},
    {"Esc", "\x1b", 0, false, Driver::Good, 0, "VIMBA was made by[^]*Koppiekrauw! -----------\n"},
    {"Alt+F10", std::string("\0\x71", 2), 0, false, Driver::Good, 0,
     "VIMBA was made by[^]*Koppiekrauw! -----------\n"},
    {"break", "", SIGINT, false, Driver::Good, 255, "\\^C\n"},
    {"SIGTERM", "", SIGTERM, false, Driver::Good, 128 + SIGTERM, ""},
    {"SIGHUP", "", SIGHUP, false, Driver::Good, 128 + SIGHUP, ""},
    {"run-time error", "", 0, true, Driver::Good, 205,
     "Runtime error 205 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"},
    {"missing driver", "", 0, false, Driver::Missing, 1, kNotInitialized},
    {"corrupt driver", "", 0, false, Driver::Corrupt, 1, kNotInitialized},
};

class WaysOut : public testing::TestWithParam<WayOut> {
 protected:
  void SetUp() override { dir = test::MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void PlaceDriver(Driver driver) {
    if (driver == Driver::Missing) return;
    std::ifstream good(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), {});
    if (driver == Driver::Corrupt) bytes.resize(bytes.size() / 2);
    std::ofstream(dir + "/SVGA256.BGI", std::ios::binary) << bytes;
  }
  // Runs the headless program to way out `w`, recording into `recording`;
  // a signal is sent `signalAfterMs` after the start.
  test::RunResult RunWayOut(const WayOut& w, const std::string& recording, int signalAfterMs) {
    PlaceDriver(w.driver);
    RunOptions o{.args = {"--display", "none", "--seed", "11", "--record", recording},
                 .input = w.keys,
                 .inputIsPipe = !w.keys.empty(),
                 .directory = dir};
    if (w.fault) o.program = VIMBA_FAULT_BINARY;
    if (w.signal) {
      o.signalAfterMs = signalAfterMs;
      o.signal = w.signal;
    }
    return RunVimba(o);
  }

  std::string dir;
};

TEST_P(WaysOut, HeadlessWithRecording) {
  const WayOut& w = GetParam();
  std::string recording = dir + "/way-out.gif";
  auto r = RunWayOut(w, recording, 300);
  EXPECT_EQ(r.status, w.status) << r.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex(w.out))) << r.out;
  if (w.driver == Driver::Good) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("vimba: SVGA256.BGI: ", 0), 0u) << r.err;
  }
  if (w.driver == Driver::Good) {
    test::ReadGif gif = test::ReadGifFile(recording);
    EXPECT_TRUE(gif.ok) << "the recording is not a complete GIF";
    EXPECT_GT(gif.frames.size(), 0u);
  } else {
    EXPECT_FALSE(std::filesystem::exists(recording)) << "no frame shown, yet a recording was left";
  }
}

// The processes whose command line names `text` (for instance the path of a
// recording that an encoder process writes).
std::vector<std::string> ProcessesNaming(const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string command((std::istreambuf_iterator<char>(in)), {});
    if (command.find(text) != std::string::npos) found.push_back(entry.path().filename().string());
  }
  return found;
}

// The same ways out with a video recording: the encoder process the program
// started is gone when the program has ended, and the video is complete.
TEST_P(WaysOut, HeadlessWithVideoLeavesNoProcessBehind) {
  if (!VideoEncoderInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  const WayOut& w = GetParam();
  std::string recording = dir + "/way-out.mkv";
  auto r = RunWayOut(w, recording, 500);
  EXPECT_EQ(r.status, w.status) << r.err;
  EXPECT_EQ(ProcessesNaming(recording), std::vector<std::string>{}) << "a process outlived the program";
  if (w.driver == Driver::Good) {
    std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                        "stream=nb_read_frames -of csv=p=0 '" + recording + "'";
    std::FILE* p = popen(probe.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[64] = {};
    std::string frames = std::fgets(buf, sizeof buf, p) ? buf : "";
    pclose(p);
    EXPECT_GT(std::atoi(frames.c_str()), 0) << "not a complete video: '" << frames << "'";
  } else {
    EXPECT_FALSE(std::filesystem::exists(recording));
  }
}

// Test names and failure messages show the way out by its name.
void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

INSTANTIATE_TEST_SUITE_P(Exits, WaysOut, testing::ValuesIn(kWaysOut),
                         [](const testing::TestParamInfo<WayOut>& param) {
                           std::string name = param.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace vimba
