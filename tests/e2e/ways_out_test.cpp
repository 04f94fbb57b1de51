// Every way out of the program, on every display this machine has, run as a
// user runs it: the exit status, what is on standard output and standard
// error, the terminal's settings before and after, no process left behind,
// and a complete recording, as a GIF and as a video.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <tuple>

#include "platform/record/video_recorder.h"
#include "support/background_run.h"
#include "support/gif_reader.h"
#include "support/run_program.h"
#include "support/tmux_pane.h"
#if VIMBA_TEST_WINDOW
#include "e2e/window/desktop.h"
#endif

namespace vimba {
namespace {

enum class Display { Headless, Terminal, Window };
enum class Driver { Good, Missing, Corrupt };
enum class Shows { Credits, Caret, Nothing, RuntimeError, DriverError };

struct WayOut {
  const char* name;
  std::string inputKeys;   // headless: bytes on standard input
  const char* paneKeys;    // terminal: tmux key names
  const char* windowKeys;  // window: xdotool key names
  int signal;              // sent where the display has no keys for it
  bool fault;              // the program with a planted run-time error
  Driver driver;
  int status;
  Shows shows;
  int windowStatus;  // the window takes SIGTERM and SIGHUP as its close button
  Shows windowShows;
};

const WayOut kWaysOut[] = {
    {"q", "q", "q", "q", 0, false, Driver::Good, 0, Shows::Credits, 0, Shows::Credits},
    {"Esc", "\x1b", "Escape", "Escape", 0, false, Driver::Good, 0, Shows::Credits, 0, Shows::Credits},
    {"Alt+F10", std::string("\0\x71", 2), "M-F10", "alt+F10", 0, false, Driver::Good, 0, Shows::Credits, 0,
     Shows::Credits},
    {"break", "", "C-c", "ctrl+Pause", SIGINT, false, Driver::Good, 255, Shows::Caret, 255, Shows::Caret},
    {"SIGTERM", "", "", "", SIGTERM, false, Driver::Good, 128 + SIGTERM, Shows::Nothing, 0, Shows::Credits},
    {"SIGHUP", "", "", "", SIGHUP, false, Driver::Good, 128 + SIGHUP, Shows::Nothing, 0, Shows::Credits},
    {"run-time error", "", "", "", 0, true, Driver::Good, 205, Shows::RuntimeError, 205, Shows::RuntimeError},
    {"missing driver", "", "", "", 0, false, Driver::Missing, 1, Shows::DriverError, 1, Shows::DriverError},
    {"corrupt driver", "", "", "", 0, false, Driver::Corrupt, 1, Shows::DriverError, 1, Shows::DriverError},
};

// What standard output holds, all of it, for each ending; and a mark of it
// that shows on a terminal's screen.
struct Output {
  const char* all;
  const char* mark;
};
Output OutputFor(Shows shows) {
  switch (shows) {
    case Shows::Credits: return {"VIMBA was made by[^]*Koppiekrauw! -----------\n", "Koppiekrauw! ----"};
    case Shows::Caret: return {"\\^C\n", "^C"};
    case Shows::Nothing: return {"", nullptr};
    case Shows::RuntimeError: return {"Runtime error 205 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n", "Runtime error 205 at "};
    case Shows::DriverError:
      return {"BGI Error: Graphics not initialized \\(use InitGraph\\)\n",
              "BGI Error: Graphics not initialized (use InitGraph)"};
  }
  return {};
}

// How long a step may take on a loaded machine (sanitizers, a parallel
// test run) before it counts as failed; -1 is the status of a run that
// did not end in that time.
constexpr std::chrono::milliseconds kPatience{30000};

struct Outcome {
  int status = -1;
  std::string out;  // standard output; on the terminal, the screen after the end
  std::string err;
  std::string settingsBefore, settingsAfter;  // of the terminal, where there is one
};

using Case = std::tuple<Display, WayOut, const char*>;  // display, way out, recording kind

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

int VideoFrames(const std::string& file) {
  std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                      "stream=nb_read_frames -of csv=p=0 '" + file + "' 2>/dev/null";
  std::FILE* p = popen(probe.c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  std::string frames = std::fgets(buf, sizeof buf, p) ? buf : "";
  pclose(p);
  return std::atoi(frames.c_str());
}

class WaysOut : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
#if VIMBA_TEST_WINDOW
    desktop = std::make_unique<test::PrivateDesktop>();
#endif
  }
  static void TearDownTestSuite() {
#if VIMBA_TEST_WINDOW
    desktop.reset();
#endif
  }

  void SetUp() override {
    auto [display, way, kind] = GetParam();
    if (std::string(kind) == "mkv" && !VideoEncoderInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
    if (display == Display::Terminal) {
      pane = std::make_unique<test::TmuxPane>();
      if (!pane->available()) GTEST_SKIP() << "tmux is not installed";
    }
    if (display == Display::Window) {
#if VIMBA_TEST_WINDOW
      if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
#else
      GTEST_SKIP() << "this build has no window display";
#endif
    }
    dir = test::MakeTempDir();
    recording = dir + "/way-out." + kind;
    PlaceDriver(way.driver);
  }
  void TearDown() override {
    pane.reset();
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  void PlaceDriver(Driver driver) {
    if (driver == Driver::Missing) return;
    std::string bytes = test::GoodDriverBytes();
    if (driver == Driver::Corrupt) bytes.resize(bytes.size() / 2);
    std::ofstream(dir + "/SVGA256.BGI", std::ios::binary) << bytes;
  }

  // Without a driver file the program is a copy that has none beside it or
  // in its data folder either.
  static std::string Program(const WayOut& w) {
    if (w.fault) return VIMBA_FAULT_BINARY;
    return w.driver == Driver::Missing ? VIMBA_BINARY_WITHOUT_DRIVER : VIMBA_BINARY;
  }
  // The animation runs until the way out is taken (not a run that ends by itself).
  static bool Animates(const WayOut& w) { return w.driver == Driver::Good && !w.fault; }

  Outcome RunHeadless(const WayOut& w) {
    test::RunOptions o{.args = {"--display", "none", "--seed", "11", "--record", recording},
                       .input = w.inputKeys,
                       .inputIsPipe = !w.inputKeys.empty(),
                       .directory = dir,
                       .program = Program(w)};
    if (w.signal) {
      o.signalAfterMs = 500;
      o.signal = w.signal;
    }
    test::RunResult r = test::RunVimba(o);
    return {r.status, r.out, r.err, {}, {}};
  }

  Outcome RunInTerminal(const WayOut& w) {
    pane->Start(80, 24, "--display terminal --seed 11 --record '" + recording + "'", Program(w), dir, dir + "/err");
    if (Animates(w)) {
      // The picture is drawn in 24-bit colours; text uses the terminal's own.
      bool drawn = test::WaitFor([&] { return pane->CaptureWithColours().find("8;2;") != std::string::npos; },
                                 kPatience);
      EXPECT_TRUE(drawn) << "no picture; the pane shows:\n" << pane->CaptureText();
      if (*w.paneKeys) {
        pane->SendKeys(w.paneKeys);
      } else {
        EXPECT_TRUE(pane->Signal(w.signal == SIGTERM ? "TERM" : "HUP"));
      }
    }
    Outcome o;
    o.status = pane->WaitForExit(kPatience);
    o.out = pane->CaptureText();
    o.err = test::ReadWholeFile(dir + "/err");
    o.settingsBefore = pane->SettingsBefore();
    o.settingsAfter = pane->SettingsAfter();
    return o;
  }

  Outcome RunInWindow(const WayOut& w) {
    Outcome o;
#if VIMBA_TEST_WINDOW
    test::BackgroundRun run(dir, {"--display", "window", "--seed", "11", "--record", recording}, Program(w));
    if (Animates(w)) {
      unsigned long window = test::FindWindow("vimba - seed 11", static_cast<int>(kPatience.count()));
      EXPECT_NE(window, 0u) << run.Err();
      // Keys go in once the animation shows, as a user would press them.
      bool drawn = test::WaitFor(
          [&] {
            test::Capture c = test::CaptureWindow(window);
            return std::any_of(c.pixels.begin(), c.pixels.end(), [](std::uint32_t p) { return p != 0; });
          },
          kPatience);
      EXPECT_TRUE(drawn) << "no picture in the window";
      if (*w.windowKeys) {
        EXPECT_TRUE(test::SendKeys(window, {w.windowKeys}));
      } else {
        run.Signal(w.signal);
      }
    }
    o.status = run.Wait(static_cast<int>(kPatience.count()));
    o.out = run.Out();
    o.err = run.Err();
#else
    (void)w;
#endif
    return o;
  }

#if VIMBA_TEST_WINDOW
  static std::unique_ptr<test::PrivateDesktop> desktop;
#endif
  std::unique_ptr<test::TmuxPane> pane;
  std::string dir;
  std::string recording;
};

#if VIMBA_TEST_WINDOW
std::unique_ptr<test::PrivateDesktop> WaysOut::desktop;
#endif

TEST_P(WaysOut, EndsAsTheUserExpects) {
  auto [display, w, kind] = GetParam();
  Outcome o = display == Display::Headless ? RunHeadless(w)
              : display == Display::Terminal ? RunInTerminal(w)
                                              : RunInWindow(w);
  bool window = display == Display::Window;
  EXPECT_EQ(o.status, window ? w.windowStatus : w.status) << o.err;

  Shows shows = window ? w.windowShows : w.shows;
  if (display == Display::Terminal) {
    // The screen shows this ending's text and no other ending's.
    for (Shows other : {Shows::Credits, Shows::Caret, Shows::RuntimeError, Shows::DriverError}) {
      const char* mark = OutputFor(other).mark;
      bool onScreen = o.out.find(mark) != std::string::npos;
      EXPECT_EQ(onScreen, other == shows) << "\"" << mark << "\" on the screen:\n" << o.out;
    }
    EXPECT_FALSE(o.settingsBefore.empty());
    EXPECT_EQ(o.settingsAfter, o.settingsBefore) << "the terminal's settings changed";
  } else {
    EXPECT_TRUE(std::regex_match(o.out, std::regex(OutputFor(shows).all))) << o.out;
  }

  if (w.driver == Driver::Good) {
    EXPECT_EQ(o.err, "");
  } else {
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.rfind("vimba: SVGA256.BGI: ", 0), 0u) << o.err;
  }

  EXPECT_EQ(ProcessesNaming(recording), std::vector<std::string>{}) << "a process outlived the program";
  if (w.driver != Driver::Good) {
    EXPECT_FALSE(std::filesystem::exists(recording)) << "no frame shown, yet a recording was left";
  } else if (std::string(kind) == "gif") {
    test::ReadGif gif = test::ReadGifFile(recording);
    EXPECT_TRUE(gif.ok) << "the recording is not a complete GIF";
    EXPECT_GT(gif.frames.size(), 0u);
  } else {
    EXPECT_GT(VideoFrames(recording), 0) << "not a complete video";
  }
}

const char* DisplayName(Display display) {
  return display == Display::Headless ? "Headless" : display == Display::Terminal ? "Terminal" : "Window";
}

// Failure messages show the display and the way out by name.
void PrintTo(Display display, std::ostream* os) { *os << DisplayName(display); }
void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

// Test names: display, way out, recording kind.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  auto [display, way, kind] = info.param;
  std::string name = std::string(DisplayName(display)) + "_" + way.name + "_" + kind;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Exits, WaysOut,
                         testing::Combine(testing::Values(Display::Headless, Display::Terminal, Display::Window),
                                          testing::ValuesIn(kWaysOut), testing::Values("gif", "mkv")),
                         CaseName);

}  // namespace
}  // namespace vimba
