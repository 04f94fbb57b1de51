// The demo in a real window on a private X server, driven as a user drives it:
// what only the window has. How each way out ends in the window is its column
// of the way-out table.
#include <gtest/gtest.h>

#include <signal.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "e2e/window/desktop.h"
#include "platform/graph/brightest.h"
#include "platform/record/screenshot.h"
#include "support/background_run.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;
using test::Capture;
using test::PrivateDesktop;

const char kCreditsStart[] = "VIMBA was made by Quelm Wendrak,";
const char kSignOff[] = "---------- Vimba says: Koppiekrauw! -----------\n";

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The program in the background in its own directory (with the driver file).
using Demo = test::BackgroundRun;

class WindowE2E : public testing::Test {
 protected:
  static void SetUpTestSuite() { desktop = std::make_unique<PrivateDesktop>(); }
  static void TearDownTestSuite() { desktop.reset(); }
  void SetUp() override {
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    dir = test::MakeTempDir();
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // Starts the demo in a window and waits for the window to show.
  unsigned long StartWindow(Demo& demo, const std::string& seed) {
    unsigned long window = test::FindWindow("vimba - seed " + seed, 10000);
    EXPECT_NE(window, 0u) << demo.Err();
    return window;
  }
  // Holds the running animation with Pause, captures the window, then saves
  // the held frame with F12 and waits for that screenshot (any earlier one in
  // the directory is removed first).
  void HoldAndSave(Demo& demo, unsigned long window, Capture& capture, std::string& shot) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() == ".png") fs::remove(e.path());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    capture = test::CaptureWindow(window);
    ASSERT_TRUE(test::SendKeys(window, {"F12"}));
    ASSERT_TRUE(test::WaitFor([&] {
      for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename();
        if (name.rfind("vimba-", 0) == 0 && EndsWith(name, ".png")) shot = e.path();
      }
      return !shot.empty();
    })) << demo.Err();
  }
  static std::unique_ptr<PrivateDesktop> desktop;
  std::string dir;
};

std::unique_ptr<PrivateDesktop> WindowE2E::desktop;

void ExpectCreditsAndStatus0(Demo& demo, const std::string& what) {
  EXPECT_EQ(demo.Wait(), 0) << what << ": " << demo.Err();
  std::string out = demo.Out();
  EXPECT_EQ(out.rfind(kCreditsStart, 0), 0u) << what << ": " << out;
  EXPECT_TRUE(EndsWith(out, kSignOff)) << what;
}

// Keys the program reads and ignores, and the window's own keys (fullscreen
// toggled twice), leave the animation running until q.
TEST_F(WindowE2E, OtherKeysAndWindowKeysDoNotEndIt) {
  Demo demo(dir, {"--display", "window", "--seed", "22"});
  unsigned long window = StartWindow(demo, "22");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(test::SendKeys(window, {"Q", "a", "F1", "F11", "F11", "alt+Return", "alt+Return"}));
  EXPECT_EQ(demo.Wait(700), -1) << "ended early: " << demo.Err();
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  ExpectCreditsAndStatus0(demo, "q after the others");
}

// The close button ends like Esc, also while Pause holds the animation.
// (SIGTERM and SIGHUP, which the window takes as its close button, are rows
// of the way-out table.)
TEST_F(WindowE2E, ClosingTheWindowEndsLikeEscEvenWhenHeld) {
  {
    Demo demo(dir, {"--display", "window", "--seed", "23"});
    unsigned long window = StartWindow(demo, "23");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(test::AskWindowToClose(window));
    ExpectCreditsAndStatus0(demo, "close button");
  }
  {
    Demo demo(dir, {"--display", "window", "--seed", "29"});
    unsigned long window = StartWindow(demo, "29");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
    ASSERT_TRUE(test::AskWindowToClose(window));
    ExpectCreditsAndStatus0(demo, "close button while held by Pause");
  }
}

// The window carries the icon the build made from the demo's own picture.
TEST_F(WindowE2E, TheWindowShowsTheProgramsIcon) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  std::string file = std::string(VIMBA_BUILD_DIR) + "/icons/64x64/vimba.png";
  ASSERT_TRUE(png_image_begin_read_from_file(&png, file.c_str())) << file;
  png.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr));
  std::vector<std::uint32_t> expected;
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    expected.push_back(std::uint32_t{rgba[i + 3]} << 24 | std::uint32_t{rgba[i]} << 16 |
                       std::uint32_t{rgba[i + 1]} << 8 | rgba[i + 2]);
  }
  ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) != 0; }), 0)
      << "the icon shows nothing of the demo";

  Demo demo(dir, {"--display", "window", "--seed", "27"});
  unsigned long window = StartWindow(demo, "27");
  ASSERT_NE(window, 0u);
  Capture icon = test::WindowIcon(window);
  EXPECT_EQ(icon.width, 64);
  EXPECT_EQ(icon.height, 64);
  EXPECT_TRUE(icon.pixels == expected) << "the window's icon is not the build's 64 x 64 icon";
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  ExpectCreditsAndStatus0(demo, "q");
}

// SIGINT is the break key too, as Ctrl+Pause is (a row of the way-out table).
TEST_F(WindowE2E, SigintIsTheBreakKeyToo) {
  Demo demo(dir, {"--display", "window", "--seed", "26"});
  ASSERT_NE(StartWindow(demo, "26"), 0u);
  demo.Signal(SIGINT);
  EXPECT_EQ(demo.Wait(), 255);
  EXPECT_EQ(demo.Out(), "^C\n");
}

// Pause holds the animation on one frame; F12 saves that frame; the window's
// pixels are exactly that screenshot, each VGA pixel a 2 x 2 block (the
// largest whole scale on the 1280 x 1024 screen), or 1 x 1 in the middle of
// a 1000 x 700 window; and a headless run to that frame computes the same
// screenshot. Paced and unpaced (where only one frame per refresh is shown).
class HeldFrame : public WindowE2E {
 protected:
  void Check(const std::string& fps, const std::string& seed) {
    Demo demo(dir, {"--display", "window", "--fps", fps, "--seed", seed});
    unsigned long window = StartWindow(demo, seed);
    ASSERT_NE(window, 0u);
    Capture capture;
    std::string shot;
    ASSERT_NO_FATAL_FAILURE(HoldAndSave(demo, window, capture, shot));
    // Resized while held: whole scale 1, centred, black borders.
    ASSERT_EQ(test::RunTool({"xdotool", "windowsize", std::to_string(window), "1000", "700"}).status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Capture resized = test::CaptureWindow(window);
    ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));  // x ends the hold and is swallowed
    ExpectCreditsAndStatus0(demo, "after the hold");

    test::ReadPng png = test::ReadPngFile(shot);
    ASSERT_EQ(png.width, 640);
    std::string frame = png.texts["Frame"];
    EXPECT_NE(shot.find("-frame" + frame + ".png"), std::string::npos) << shot;
    EXPECT_EQ(png.texts["Seed"], seed);

    // The screenshot's pixel under window pixel (x, y) at `scale` with the
    // picture's corner at (left, top); black outside the picture.
    const std::vector<std::uint32_t> colours = test::PaletteRgb(png);
    auto expectedAt = [&](int x, int y, int scale, int left, int top) -> std::uint32_t {
      int px = (x - left) / scale, py = (y - top) / scale;
      if (x < left || y < top || px >= 640 || py >= 480) return 0;
      return colours[png.indices[static_cast<std::size_t>(py) * 640 +
                                 static_cast<std::size_t>(px)]];
    };
    auto countWrong = [&](const Capture& cap, int scale, int left, int top) {
      int wrong = 0, lit = 0;
      for (int y = 0; y < cap.height; ++y) {
        for (int x = 0; x < cap.width; ++x) {
          std::uint32_t want = expectedAt(x, y, scale, left, top);
          lit += want != 0;
          wrong += cap.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(cap.width) + static_cast<std::size_t>(x)] != want;
        }
      }
      EXPECT_GT(lit, 0);  // the frame shows comets, not just black
      return wrong;
    };
    ASSERT_EQ(capture.width, 1280);
    ASSERT_EQ(capture.height, 960);
    EXPECT_EQ(countWrong(capture, 2, 0, 0), 0);
    ASSERT_EQ(resized.width, 1000);
    ASSERT_EQ(resized.height, 700);
    EXPECT_EQ(countWrong(resized, 1, 180, 110), 0);

    std::string ref = dir + "/ref.png";
    auto headless = test::RunVimba({.args = {"--display", "none", "--seed", seed, "--frames", frame,
                                             "--screenshot", ref},
                                    .inputIsPipe = false});
    ASSERT_EQ(headless.status, 0) << headless.err;
    test::ReadPng computed = test::ReadPngFile(ref);
    EXPECT_EQ(computed.indices, png.indices);
    ASSERT_EQ(computed.palette.size(), png.palette.size());
    for (std::size_t i = 0; i < png.palette.size(); ++i) {
      EXPECT_EQ(computed.palette[i].green, png.palette[i].green) << i;
      EXPECT_EQ(computed.palette[i].blue, png.palette[i].blue) << i;
      EXPECT_EQ(computed.palette[i].red, png.palette[i].red) << i;
    }
  }
};

TEST_F(HeldFrame, WindowShowsExactlyTheComputedFrameScaled) {
  for (const char* fps : {"60", "0"}) {
    SCOPED_TRACE(std::string("--fps ") + fps);
    Check(fps, fps[0] == '0' ? "270" : "27");
    if (HasFatalFailure()) return;
  }
}

// A window smaller than the picture shows it reduced, each pixel the
// brightest of its block: exactly the held frame's screenshot, reduced so.
TEST_F(WindowE2E, ASmallWindowShowsTheBrightestPixelOfEachBlock) {
  Demo demo(dir, {"--display", "window", "--seed", "33", "--geometry", "320x240"});
  unsigned long window = StartWindow(demo, "33");
  ASSERT_NE(window, 0u);
  Capture capture;
  std::string shot;
  ASSERT_NO_FATAL_FAILURE(HoldAndSave(demo, window, capture, shot));
  ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));
  ExpectCreditsAndStatus0(demo, "after the hold");

  ASSERT_EQ(capture.width, 320);
  ASSERT_EQ(capture.height, 240);
  test::ReadPng png = test::ReadPngFile(shot);
  ASSERT_EQ(png.width, 640);
  std::vector<std::uint8_t> registers(768);
  for (std::size_t i = 0; i < 256; ++i) {
    registers[3 * i] = static_cast<std::uint8_t>(png.palette[i].red >> 2);
    registers[3 * i + 1] = static_cast<std::uint8_t>(png.palette[i].green >> 2);
    registers[3 * i + 2] = static_cast<std::uint8_t>(png.palette[i].blue >> 2);
  }
  std::vector<std::uint8_t> reduced;
  ReduceToBrightest({640, 480, png.indices.data(), registers.data()}, 320, 240, reduced);
  const std::vector<std::uint32_t> colours = test::PaletteRgb(png);
  int wrong = 0, lit = 0;
  for (std::size_t i = 0; i < reduced.size(); ++i) {
    std::uint32_t want = colours[reduced[i]];
    lit += want != 0;
    wrong += capture.pixels[i] != want;
  }
  EXPECT_GT(lit, 0);
  EXPECT_EQ(wrong, 0) << "of " << reduced.size() << " pixels";
}

// Ctrl-C in the terminal the window was started from: the terminal echoes
// ^C, and the program adds only the line end.
TEST_F(WindowE2E, CtrlCInTheLaunchingTerminalShowsCaretCOnce) {
  test::TmuxPane pane;
  if (!pane.available()) GTEST_SKIP() << "tmux is not installed";
  pane.environment = "DISPLAY=" + desktop->display();
  pane.Start(80, 24, "--display window --seed 34", VIMBA_BINARY, dir);
  ASSERT_NE(test::FindWindow("vimba - seed 34", 10000), 0u) << pane.CaptureText();
  pane.SendKeys("C-c");
  EXPECT_EQ(pane.WaitForExit(), 255);
  std::string screen = pane.CaptureText();
  std::size_t carets = 0;
  for (std::size_t at = screen.find("^C"); at != std::string::npos; at = screen.find("^C", at + 2)) ++carets;
  EXPECT_EQ(carets, 1u) << screen;
  EXPECT_EQ(pane.SettingsAfter(), pane.SettingsBefore());
}

// On a 2560 x 1440 desktop whose window manager (openbox) draws a title bar,
// 3x would run off the screen: the window opens at 2x, frame and all on the
// desktop. --scale and --geometry are taken as asked.
class WindowOnALargeDesktop : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop = std::make_unique<PrivateDesktop>(2560, 1440);
    managed = desktop->available() && desktop->StartWindowManager();
  }
  static void TearDownTestSuite() { desktop.reset(); }
  void SetUp() override {
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    if (!managed) GTEST_SKIP() << "openbox is not installed";
    dir = test::MakeTempDir();
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  // The window's areas once its size has settled.
  void Open(const std::vector<std::string>& size, test::ScreenArea& inner, test::ScreenArea& outer) {
    std::vector<std::string> args{"--display", "window", "--seed", "35"};
    args.insert(args.end(), size.begin(), size.end());
    Demo demo(dir, args);
    unsigned long window = test::FindWindow("vimba - seed 35", 10000);
    ASSERT_NE(window, 0u) << demo.Err();
    test::WaitFor([&] {
      test::ScreenArea before = test::InnerArea(window);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      inner = test::InnerArea(window);
      return inner.w == before.w && inner.h == before.h && inner.x == before.x && inner.y == before.y;
    });
    outer = test::OuterArea(window);
    ASSERT_TRUE(test::SendKeys(window, {"q"}));
    EXPECT_EQ(demo.Wait(), 0) << demo.Err();
  }
  static std::unique_ptr<PrivateDesktop> desktop;
  static bool managed;
  std::string dir;
};

std::unique_ptr<PrivateDesktop> WindowOnALargeDesktop::desktop;
bool WindowOnALargeDesktop::managed = false;

TEST_F(WindowOnALargeDesktop, TheWholeWindowFitsWithItsFrame) {
  test::ScreenArea inner, outer;
  Open({}, inner, outer);
  EXPECT_EQ(inner.w, 1280);
  EXPECT_EQ(inner.h, 960);
  EXPECT_GT(outer.h, inner.h) << "no title bar: is the window manager running?";
  EXPECT_GE(outer.x, 0);
  EXPECT_GE(outer.y, 0);
  EXPECT_LE(outer.x + outer.w, 2560);
  EXPECT_LE(outer.y + outer.h, 1440);
}

TEST_F(WindowOnALargeDesktop, ScaleAndGeometryAreTakenAsAsked) {
  const std::pair<std::vector<std::string>, std::pair<int, int>> cases[] = {
      {{"--scale", "1"}, {640, 480}}, {{"--scale=3"}, {1920, 1440}}, {{"--geometry", "1000x700"}, {1000, 700}}};
  for (const auto& [args, size] : cases) {
    SCOPED_TRACE(args[0]);
    test::ScreenArea inner, outer;
    Open(args, inner, outer);
    EXPECT_EQ(inner.w, size.first);
    EXPECT_EQ(inner.h, size.second);
  }
}

// The pace never changes what is computed: at 60 frames per second, unpaced,
// and headless, frame 90 of the same seed is the same screen.
TEST_F(WindowE2E, PacedAndUnpacedRunsGiveTheSameScreens) {
  std::vector<test::ReadPng> shots;
  for (std::vector<std::string> how : {std::vector<std::string>{"--display", "window", "--fps", "60"},
                                       {"--display", "window", "--fps", "0"},
                                       {"--display", "none"}}) {
    std::string shot = dir + "/pace" + std::to_string(shots.size()) + ".png";
    how.insert(how.end(), {"--seed", "28", "--frames", "90", "--screenshot", shot});
    Demo demo(dir, how);
    ASSERT_EQ(demo.Wait(), 0) << how[1] << " " << how[3] << ": " << demo.Err();
    shots.push_back(test::ReadPngFile(shot));
    ASSERT_EQ(shots.back().width, 640);
    EXPECT_EQ(shots.back().texts["Frame"], "90");
  }
  EXPECT_EQ(shots[0].indices, shots[2].indices);
  EXPECT_EQ(shots[1].indices, shots[2].indices);
  for (std::size_t i = 0; i < 256; ++i) {
    EXPECT_EQ(shots[0].palette[i].red, shots[2].palette[i].red) << i;
    EXPECT_EQ(shots[1].palette[i].red, shots[2].palette[i].red) << i;
  }
}

}  // namespace
}  // namespace vimba
