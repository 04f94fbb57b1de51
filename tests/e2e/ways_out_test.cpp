// Every way out of the program, on every display of the display table that
// this build has, each driven as a user drives it, run as a user runs it: the exit status, what is on standard output and standard
// error, the terminal's settings before and after and the picture gone from
// its screen, no process left behind (none working in the run's directory),
// and a complete recording, as a GIF and as an MP4 video (which is only
// playable once the encoder has finished it).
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
#include <string>
#include <tuple>
#include <vector>

#include "platform/options/display_table.h"
#include "platform/record/video_recorder.h"
#include "support/background_run.h"
#include "support/gif_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"
#if VIMBA_TEST_WINDOW
#include "e2e/window/desktop.h"
#endif

namespace vimba {
namespace {

enum class Driver { Good, Missing, Corrupt };
enum class Shows { Credits, Caret, RuntimeError, DriverError };

struct WayOut {
  const char* name;
  std::string inputKeys;   // headless: bytes on standard input
  const char* paneKeys;    // terminal: tmux key names
  const char* windowKeys;  // window: xdotool key names
  const char* frames;      // --frames, for a run that ends by itself; nullptr: no limit
  int signal;              // sent where the display has no keys for it
  bool fault;              // the program with a planted run-time error
  Driver driver;
  int status;              // the same on every display
  Shows shows;
  int recorded;  // frames in the recording when the run ends at a known frame; 0: any, but some
};

// SIGTERM and SIGHUP follow one rule on every display: during the animation
// they end it as Esc and a window's close button do.
const WayOut kWaysOut[] = {
    {"q", "q", "q", "q", nullptr, 0, false, Driver::Good, 0, Shows::Credits, 0},
    {"Esc", "\x1b", "Escape", "Escape", nullptr, 0, false, Driver::Good, 0, Shows::Credits, 0},
    {"Alt+F10", std::string("\0\x71", 2), "M-F10", "alt+F10", nullptr, 0, false, Driver::Good, 0, Shows::Credits, 0},
    {"frame limit", "", "", "", "30", 0, false, Driver::Good, 0, Shows::Credits, 30},
    {"break", "", "C-c", "ctrl+Pause", nullptr, SIGINT, false, Driver::Good, 255, Shows::Caret, 0},
    // SIGTERM and SIGHUP end the animation as Esc does, on every display.
    {"SIGTERM", "", "", "", nullptr, SIGTERM, false, Driver::Good, 0, Shows::Credits, 0},
    {"SIGHUP", "", "", "", nullptr, SIGHUP, false, Driver::Good, 0, Shows::Credits, 0},
    // vimba_fault overflows in its second frame, after showing the first.
    {"run-time error", "", "", "", nullptr, 0, true, Driver::Good, 205, Shows::RuntimeError, 1},
    {"missing driver", "", "", "", nullptr, 0, false, Driver::Missing, 1, Shows::DriverError, 0},
    {"corrupt driver", "", "", "", nullptr, 0, false, Driver::Corrupt, 1, Shows::DriverError, 0},
};

// What standard output holds, all of it, for each ending; and a mark of it
// that shows on a terminal's screen.
struct Output {
  const char* all;
  const char* mark;
};
Output OutputFor(Shows shows) {
  switch (shows) {
    // Plain text, off a terminal: no escape sequences, no carriage returns.
    case Shows::Credits:
      return {"VIMBA was made by Quelm Wendrak,[^\\x1b\\r]*---------- Vimba says: Koppiekrauw! -----------\n",
              "Koppiekrauw! ----"};
    case Shows::Caret: return {"\\^C\n", "^C"};
    case Shows::RuntimeError: return {"Runtime error 205 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n", "Runtime error 205 at "};
    case Shows::DriverError:
      return {"BGI Error: Graphics not initialized \\(use InitGraph\\)\n",
              "BGI Error: Graphics not initialized (use InitGraph)"};
  }
  return {};
}

// `text` as a regular expression that matches it alone.
std::string RegexQuoted(const std::string& text) {
  return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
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
  bool picture = false;  // 24-bit colours left on the terminal's screen
};

using Case = std::tuple<const DisplayRow*, WayOut, const char*>;  // display, way out, recording kind

// The displays of the table that this build has and --display picks (the
// screensaver's window, which reads no keys, has tests of its own).
std::vector<const DisplayRow*> DisplaysOfThisBuild() {
  std::vector<const DisplayRow*> rows;
  for (const DisplayRow& row : DisplayTable()) {
    if (row.kind != DisplayKind::Auto && !row.word.empty() && InThisBuild(row)) rows.push_back(&row);
  }
  return rows;
}

// The video's picture size, pixel format, rate and frames as ffprobe reads
// them: "1280,960,yuv420p,60/1,N\n"; empty when it cannot read the file.
std::string ProbeVideo(const std::string& file) {
  std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                      "stream=width,height,pix_fmt,r_frame_rate,nb_read_frames -of csv=p=0 '" + file +
                      "' 2>/dev/null";
  std::FILE* p = popen(probe.c_str(), "r");
  if (!p) return "";
  char buf[128] = {};
  std::string line = std::fgets(buf, sizeof buf, p) ? buf : "";
  pclose(p);
  return line;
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
    if (std::string(kind) == "mp4" && !VideoEncoderInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
    if (display->kind == DisplayKind::Terminal) {
      pane = std::make_unique<test::TmuxPane>();
      if (!pane->available()) GTEST_SKIP() << "tmux is not installed";
    }
    if (display->kind == DisplayKind::Window) {
#if VIMBA_TEST_WINDOW
      if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
#else
      FAIL() << "the build has a window display and the test no desktop for it";
#endif
    }
    recording = dir + "/way-out." + kind;
    PlaceDriver(way.driver);
  }
  void TearDown() override {
    pane.reset();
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
  static bool Animates(const WayOut& w) { return w.driver == Driver::Good && !w.fault && !w.frames; }
  // The run's command line: the display by its word.
  std::vector<std::string> Args(const WayOut& w) const {
    const DisplayRow* display = std::get<0>(GetParam());
    std::vector<std::string> args{"--display", std::string(display->word), "--seed", "11", "--record", recording};
    if (w.frames) args.insert(args.end(), {"--frames", w.frames});
    return args;
  }
  // The same as shell words.
  std::string Words(const WayOut& w) const {
    std::string words;
    for (const std::string& a : Args(w)) words += (words.empty() ? "'" : " '") + a + "'";
    return words;
  }

  Outcome RunHeadless(const WayOut& w) {
    test::RunOptions o{.args = Args(w),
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
    pane->Start(80, 24, Words(w), Program(w), dir, dir + "/err");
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
    o.picture = pane->CaptureWithColours().find("8;2;") != std::string::npos;
    o.err = test::ReadWholeFile(dir + "/err");
    o.settingsBefore = pane->SettingsBefore();
    o.settingsAfter = pane->SettingsAfter();
    return o;
  }

  Outcome RunInWindow(const WayOut& w) {
    Outcome o;
#if VIMBA_TEST_WINDOW
    test::BackgroundRun run(dir, Args(w), Program(w));
    // After a normal end the window shows the credits in text mode until a
    // key; an end by a termination signal does not wait.
    const bool textScreen = w.shows == Shows::Credits && !w.signal;
    unsigned long window = 0;
    if (Animates(w) || textScreen) {
      window = test::FindWindow("vimba - seed 11", static_cast<int>(kPatience.count()));
      EXPECT_NE(window, 0u) << run.Err();
    }
    if (Animates(w)) {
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
    if (textScreen) {
      EXPECT_TRUE(test::EndCreditsScreen(window, [&] { return run.Out(); }, static_cast<int>(kPatience.count())))
          << run.Err();
    }
    o.status = run.Wait(static_cast<int>(kPatience.count()));
    o.out = run.Out();
    o.err = run.Err();
#else
    (void)w;
#endif
    return o;
  }

  // The run on `display`, driven as a user drives that display.
  Outcome Run(const DisplayRow& display, const WayOut& w) {
    switch (display.kind) {
      case DisplayKind::None:
        return RunHeadless(w);
      case DisplayKind::Terminal:
        return RunInTerminal(w);
      case DisplayKind::Window:
        return RunInWindow(w);
      default:
        break;
    }
    ADD_FAILURE() << "--display " << display.word << ": the test has no way to drive it yet";
    return {};
  }

#if VIMBA_TEST_WINDOW
  static std::unique_ptr<test::PrivateDesktop> desktop;
#endif
  std::unique_ptr<test::TmuxPane> pane;
  const test::TempDir temp;
  const std::string& dir = temp.path();
  std::string recording;
};

#if VIMBA_TEST_WINDOW
std::unique_ptr<test::PrivateDesktop> WaysOut::desktop;
#endif

TEST_P(WaysOut, EndsAsTheUserExpects) {
  auto [row, w, kind] = GetParam();
  const DisplayKind display = row->kind;
  Outcome o = Run(*row, w);
  EXPECT_EQ(o.status, w.status) << o.err;

  Shows shows = w.shows;
  if (display == DisplayKind::Terminal) {
    // The screen shows this ending's text and no other ending's.
    for (Shows other : {Shows::Credits, Shows::Caret, Shows::RuntimeError, Shows::DriverError}) {
      const char* mark = OutputFor(other).mark;
      bool onScreen = o.out.find(mark) != std::string::npos;
      EXPECT_EQ(onScreen, other == shows) << "\"" << mark << "\" on the screen:\n" << o.out;
    }
    EXPECT_FALSE(o.settingsBefore.empty());
    EXPECT_EQ(o.settingsAfter, o.settingsBefore) << "the terminal's settings changed";
    EXPECT_FALSE(o.picture) << "the picture is still on the screen";
  } else {
    EXPECT_TRUE(std::regex_match(o.out, std::regex(OutputFor(shows).all))) << o.out;
  }

  // A headless GIF recording without an end warns first how fast GIF files grow.
  if (display == DisplayKind::None && std::string(kind) == "gif" && !w.frames) {
    const std::string warning = "vimba: '" + recording + "': GIF files grow by about ";
    EXPECT_EQ(o.err.rfind(warning, 0), 0u) << o.err;
    o.err.erase(0, o.err.find('\n') + 1);
  }
  if (w.driver == Driver::Good) {
    // Every display names the seed at the end, however the animation ended
    // (the window's title goes with the window), and then says what it
    // recorded.
    const std::string frames = w.recorded == 1 ? "1 frame" : w.recorded ? std::to_string(w.recorded) + " frames"
                                                                          : "[0-9]+ frames?";
    const std::string said =
        "vimba: seed 11\nvimba: recorded " + frames + " to '" + RegexQuoted(recording) + "' \\([0-9.]+ [KM]B\\)\n";
    EXPECT_TRUE(std::regex_match(o.err, std::regex(said))) << o.err;
  } else {
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.err.rfind("vimba: 'SVGA256.BGI': ", 0), 0u) << o.err;
  }

  // The program and anything it started (the video encoder) work in `dir`.
  bool alone = test::WaitFor([&] { return test::ProcessesWorkingIn(dir).empty(); }, std::chrono::seconds(5));
  EXPECT_TRUE(alone) << "a process outlived the program";
  if (w.driver != Driver::Good) {
    EXPECT_FALSE(std::filesystem::exists(recording)) << "no frame shown, yet a recording was left";
  } else if (std::string(kind) == "gif") {
    test::ReadGif gif = test::ReadGifFile(recording);
    EXPECT_TRUE(gif.ok) << "the recording is not a complete GIF";
    if (w.recorded) {
      EXPECT_EQ(gif.frames.size(), static_cast<std::size_t>(w.recorded));
    } else {
      EXPECT_GT(gif.frames.size(), 0u);
    }
  } else {
    std::string probe = ProbeVideo(recording);
    EXPECT_EQ(probe.rfind("1280,960,yuv420p,60/1,", 0), 0u) << "not a complete video: " << probe;
    int frames = probe.empty() ? 0 : std::atoi(probe.substr(probe.rfind(',') + 1).c_str());
    if (w.recorded) {
      EXPECT_EQ(frames, w.recorded) << probe;
    } else {
      EXPECT_GT(frames, 0) << probe;
    }
  }
}

// "Headless" for none, else the word: "Terminal", "Window".
std::string DisplayName(const DisplayRow& display) {
  if (display.kind == DisplayKind::None) return "Headless";
  std::string name(display.word);
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

}  // namespace

// Failure messages show the display and the way out by name.
void PrintTo(const DisplayRow* display, std::ostream* os) { *os << DisplayName(*display); }

namespace {

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

// Test names: display, way out, recording kind.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  auto [display, way, kind] = info.param;
  return test::TestName(DisplayName(*display) + "_" + way.name + "_" + kind);
}

INSTANTIATE_TEST_SUITE_P(Exits, WaysOut,
                         testing::Combine(testing::ValuesIn(DisplaysOfThisBuild()), testing::ValuesIn(kWaysOut),
                                          testing::Values("gif", "mp4")),
                         CaseName);

}  // namespace
}  // namespace vimba
