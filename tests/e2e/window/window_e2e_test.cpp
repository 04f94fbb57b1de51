// The demo in a real window on a private X server, driven as a user drives it:
// what only the window has. How each way out ends in the window is its column
// of the way-out table.
#include <gtest/gtest.h>

#include <signal.h>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "e2e/window/desktop.h"
#include "platform/graph/brightest.h"
#include "platform/present/sharp_scale.h"
#include "platform/present/status_overlay.h"
#include "platform/present/text_render.h"
#include "platform/record/screenshot.h"
#include "support/background_run.h"
#include "support/credits_text_screen.h"
#include "support/fixtures.h"
#include "support/gif_reader.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;
using test::Capture;
using test::PrivateDesktop;

const char kCreditsStart[] = "VIMBA was made by Quelm Wendrak,";
const char kSignOff[] = "---------- Vimba says: Koppiekrauw! -----------\n";

// Lit pixels of a capture outside `place`.
long LitOutside(const Capture& c, test::ScreenArea place) {
  long lit = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const bool inside = x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
      lit += !inside && c.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                                 static_cast<std::size_t>(x)] != 0;
    }
  }
  return lit;
}

// The program in the background in its own directory (with the driver file).
using Demo = test::BackgroundRun;

// The window once it is drawn whole: the same pixels in two looks a moment
// apart (a held picture does not change, and the screen's words are drawn
// just after the title has them), within 2 s.
Capture SettledCapture(unsigned long window) {
  return test::SettledCapture(window, std::chrono::milliseconds(50), std::chrono::seconds(2));
}

// Holds the running animation with Pause, captures the window, then saves
// the held frame with F12 and waits for that screenshot in `dir` (any earlier
// one there is removed first).
void HoldAndSaveIn(const std::string& dir, Demo& demo, unsigned long window, Capture& capture, std::string& shot) {
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".png") fs::remove(e.path());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
  // Held once the title says so: the frame it holds was shown before.
  ASSERT_TRUE(test::WaitFor([&] { return test::WindowTitle(window).ends_with(" - paused"); }))
      << test::WindowTitle(window);
  capture = SettledCapture(window);
  ASSERT_TRUE(test::SendKeys(window, {"F12"}));
  ASSERT_TRUE(test::WaitFor([&] {
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string name = e.path().filename();
      if (name.rfind("vimba-", 0) == 0 && name.ends_with(".png")) shot = e.path();
    }
    return !shot.empty();
  })) << demo.Err();
}

class WindowE2E : public testing::Test {
 protected:
  static void SetUpTestSuite() { desktop = std::make_unique<PrivateDesktop>(); }
  static void TearDownTestSuite() { desktop.reset(); }
  void SetUp() override {
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
  }
  // Starts the demo in a window and waits for the window to show.
  unsigned long StartWindow(Demo& demo, const std::string& seed) {
    unsigned long window = test::FindWindow("vimba - seed " + seed, 10000);
    EXPECT_NE(window, 0u) << demo.Err();
    return window;
  }
  void HoldAndSave(Demo& demo, unsigned long window, Capture& capture, std::string& shot) {
    HoldAndSaveIn(dir, demo, window, capture, shot);
  }
  static std::unique_ptr<PrivateDesktop> desktop;
  const test::TempDir temp;
  const std::string& dir = temp.path();
};

std::unique_ptr<PrivateDesktop> WindowE2E::desktop;

// The credits on standard output and, after a key ends the window's text
// screen, status 0.
void ExpectCreditsAndStatus0(Demo& demo, unsigned long window, const std::string& what) {
  EXPECT_TRUE(test::EndCreditsScreen(window, [&] { return demo.Out(); })) << what << ": " << demo.Err();
  EXPECT_EQ(demo.Wait(), 0) << what << ": " << demo.Err();
  std::string out = demo.Out();
  EXPECT_EQ(out.rfind(kCreditsStart, 0), 0u) << what << ": " << out;
  EXPECT_TRUE(out.ends_with(kSignOff)) << what;
}

// Waits until the run's standard output ends with the credits.
bool CreditsWritten(Demo& demo) {
  return test::WaitFor([&] { return demo.Out().ends_with(kSignOff); }, std::chrono::seconds(20));
}

// The console's cells after the credits, as the program's own credits and
// console make them in this process, drawn in the VGA's text mode and scaled
// sharp to a place of `w` x `h`, as 0xRRGGBB: one picture for each phase of
// the blinking cursor.
std::vector<std::vector<std::uint32_t>> CreditsScreens(int w, int h) {
  std::vector<std::vector<std::uint32_t>> screens;
  for (const std::vector<std::uint32_t>& dots : test::CreditsTextScreens()) {
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SharpScaler scaler;
    scaler.Prepare(80 * 9, 25 * 16, w, h);
    scaler.Scale(dots.data(), scaled.data(), static_cast<std::size_t>(w) * 4);
    for (std::uint32_t& p : scaled) p &= 0xFFFFFF;
    screens.push_back(std::move(scaled));
  }
  return screens;
}

// After q the window is the PC's screen back in text mode: exactly the
// console's cells after the credits, in the VGA's colours and code page 437
// glyphs, the cursor below the last line, filling the picture's 1280 x 960
// place. Standard output gets the credits as a headless run writes them. The
// screen stays until a key, which ends the program at once with status 0.
TEST_F(WindowE2E, TheCreditsFollowInTheWindowInTextMode) {
  Demo demo(dir, {"--display", "window", "--seed", "40"});
  unsigned long window = StartWindow(demo, "40");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  ASSERT_TRUE(CreditsWritten(demo)) << demo.Err();
  const auto screens = CreditsScreens(1280, 960);
  Capture shown;
  bool same = test::WaitFor([&] {
    shown = test::CaptureWindow(window);
    return shown.pixels == screens[0] || shown.pixels == screens[1];
  });
  ASSERT_EQ(shown.width, 1280);
  ASSERT_EQ(shown.height, 960);
  if (!same) {
    long wrong = 0;
    for (std::size_t i = 0; i < shown.pixels.size(); ++i) wrong += shown.pixels[i] != screens[0][i];
    ADD_FAILURE() << wrong << " pixels differ from the text screen";
  }
  EXPECT_EQ(demo.Wait(1000), -1) << "the text screen did not stay";

  const auto keyAt = std::chrono::steady_clock::now();
  ASSERT_TRUE(test::SendKeys(window, {"space"}));
  EXPECT_EQ(demo.Wait(5000), 0) << demo.Err();
  EXPECT_LT(std::chrono::steady_clock::now() - keyAt, std::chrono::seconds(3));
  test::RunResult headless = test::RunVimba({.args = {"--display", "none", "--seed", "40", "--frames", "1"}});
  EXPECT_EQ(demo.Out(), headless.out);
  EXPECT_EQ(demo.Err(), "vimba: seed 40\n") << "the seed, which went with the title";
}

// What else ends the text screen: a click, the close button, or 10 seconds
// without either, each with status 0. The break key and SIGTERM keep their
// own endings there (status 255 after "^C"; the signal's own, 143); a
// SIGTERM that ended the animation leaves no text screen behind.
TEST_F(WindowE2E, TheTextScreenEndsByClickCloseOrTimeAndKeepsTheOtherEndings) {
  enum class Act { Click, Close, Nothing, BreakKey, Sigterm, SigtermInAnimation };
  struct Case {
    const char* name;
    Act act;
    int status;
    const char* after;  // on standard output after the credits
    int minMs, maxMs;   // from the act to the end
  };
  const Case cases[] = {
      {"click", Act::Click, 0, "", 0, 3000},
      {"close button", Act::Close, 0, "", 0, 3000},
      {"10 seconds", Act::Nothing, 0, "", 9000, 13000},
      {"Ctrl+Pause", Act::BreakKey, 255, "^C\n", 0, 3000},
      {"SIGTERM", Act::Sigterm, 128 + SIGTERM, "", 0, 3000},
      {"SIGTERM in the animation", Act::SigtermInAnimation, 0, "", 0, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Demo demo(dir, {"--display", "window", "--seed", "41"});
    unsigned long window = StartWindow(demo, "41");
    ASSERT_NE(window, 0u);
    if (c.act != Act::SigtermInAnimation) {
      ASSERT_TRUE(test::SendKeys(window, {"q"}));
      ASSERT_TRUE(CreditsWritten(demo)) << demo.Err();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const auto actAt = std::chrono::steady_clock::now();
    switch (c.act) {
      case Act::Click: EXPECT_TRUE(test::ClickInWindow(window)); break;
      case Act::Close: EXPECT_TRUE(test::AskWindowToClose(window)); break;
      case Act::Nothing: break;
      case Act::BreakKey: EXPECT_TRUE(test::SendKeys(window, {"ctrl+Pause"})); break;
      case Act::Sigterm:
      case Act::SigtermInAnimation: demo.Signal(SIGTERM); break;
    }
    EXPECT_EQ(demo.Wait(20000), c.status) << demo.Err();
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - actAt).count();
    EXPECT_GE(tookMs, c.minMs);
    EXPECT_LE(tookMs, c.maxMs);
    const std::string out = demo.Out();
    EXPECT_TRUE(out.ends_with(std::string(kSignOff) + c.after)) << out;
  }
}

// The title says what the window does, and nothing is drawn into the
// picture: "● REC" while it records, "paused" while Pause holds it, and for
// 2 s after F12 the name of the screenshot, whose full path standard error
// gives. The recording ends with one line that says what was recorded.
TEST_F(WindowE2E, TheTitleSaysWhatHappened) {
  Demo demo(dir, {"--display", "window", "--seed", "42", "--record", "run.gif"});
  unsigned long window = StartWindow(demo, "42");
  ASSERT_NE(window, 0u);
  auto titled = [&](const std::string& title) {
    return test::WaitFor([&] { return test::WindowTitle(window) == title; }, std::chrono::seconds(5));
  };
  EXPECT_TRUE(titled("vimba - seed 42 - \u25CF REC")) << test::WindowTitle(window);
  Capture capture;
  std::string shot;
  ASSERT_NO_FATAL_FAILURE(HoldAndSave(demo, window, capture, shot));
  const std::string name = shot.substr(shot.rfind('/') + 1);
  EXPECT_TRUE(titled("vimba - seed 42 - \u25CF REC - paused - saved " + name)) << test::WindowTitle(window);
  Capture noticed = test::CaptureWindow(window);
  EXPECT_TRUE(noticed.pixels == capture.pixels) << "the notice changed the picture";
  EXPECT_TRUE(titled("vimba - seed 42 - \u25CF REC - paused")) << "the notice did not go after 2 s";
  ASSERT_TRUE(test::SendKeys(window, {"x"}));
  EXPECT_TRUE(titled("vimba - seed 42 - \u25CF REC")) << test::WindowTitle(window);
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  EXPECT_TRUE(titled("vimba - seed 42")) << "the text screen's title";
  ExpectCreditsAndStatus0(demo, window, "q");
  const std::string err = demo.Err();
  EXPECT_TRUE(std::regex_match(err, std::regex("vimba: screenshot saved as '" + dir +
                                               "/vimba-[0-9]{8}-[0-9]{6}-frame[0-9]+\\.png'\n"
                                               "vimba: seed 42\n"
                                               "vimba: recorded [0-9]+ frames to 'run\\.gif' \\([0-9.]+ [KM]B\\)\n")))
      << err;
  EXPECT_NE(err.find(dir + "/" + name), std::string::npos) << err;
}

// A current directory that cannot be written: F12 saves in the pictures
// folder that user-dirs.dirs names, and says so with the full path, in the
// title and on standard error.
TEST_F(WindowE2E, AScreenshotGoesToThePicturesFolderWhereTheDirectoryIsClosed) {
  const std::string home = dir + "/home";
  fs::create_directories(home + "/.config");
  fs::create_directories(home + "/Bilder");
  std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  const char* homeNow = std::getenv("HOME");
  const std::string oldHome = homeNow ? homeNow : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_CONFIG_HOME");
  Demo demo(dir, {"--display", "window", "--seed", "43"}, VIMBA_BINARY, "/sys");  // not even root writes there
  setenv("HOME", oldHome.c_str(), 1);
  unsigned long window = StartWindow(demo, "43");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(test::SendKeys(window, {"F12"}));
  std::string saved;
  EXPECT_TRUE(test::WaitFor([&] {
    // The screenshot's own name: a hidden one exists while it is put in place.
    for (const auto& e : fs::directory_iterator(home + "/Bilder")) {
      if (e.path().filename().string().starts_with("vimba-")) saved = e.path();
    }
    return !saved.empty();
  })) << demo.Err();
  EXPECT_TRUE(test::WaitFor([&] { return test::WindowTitle(window) == "vimba - seed 43 - saved " + saved; }))
      << test::WindowTitle(window);
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  ExpectCreditsAndStatus0(demo, window, "q");
  EXPECT_EQ(demo.Err().rfind("vimba: screenshot saved as '" + saved + "' ('/sys': ", 0), 0u) << demo.Err();
  EXPECT_EQ(test::ReadPngFile(saved).width, 640);
}

// Started from a menu (no terminal, the home folder its current directory),
// F12 saves in the pictures folder, not among the home folder's files, and
// the title says where.
TEST_F(WindowE2E, FromAMenuAScreenshotGoesToThePicturesFolder) {
  const std::string home = dir + "/home";
  fs::create_directories(home + "/Pictures");
  const char* homeNow = std::getenv("HOME");
  const std::string oldHome = homeNow ? homeNow : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  unsetenv("XDG_CONFIG_HOME");
  Demo demo(dir, {"--display", "window", "--seed", "46"}, VIMBA_BINARY, home);  // no terminal: files and /dev/null
  setenv("HOME", oldHome.c_str(), 1);
  unsigned long window = StartWindow(demo, "46");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(test::SendKeys(window, {"F12"}));
  std::string saved;
  EXPECT_TRUE(test::WaitFor([&] {
    // The screenshot's own name: a hidden one exists while it is put in place.
    for (const auto& e : fs::directory_iterator(home + "/Pictures")) {
      if (e.path().filename().string().starts_with("vimba-")) saved = e.path();
    }
    return !saved.empty();
  })) << demo.Err();
  EXPECT_TRUE(test::WaitFor([&] { return test::WindowTitle(window) == "vimba - seed 46 - saved " + saved; }))
      << test::WindowTitle(window);
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  ExpectCreditsAndStatus0(demo, window, "q");
  EXPECT_EQ(demo.Err(), "vimba: screenshot saved as '" + saved + "'\nvimba: seed 46\n");
  for (const auto& e : fs::directory_iterator(home)) EXPECT_NE(e.path().extension(), ".png") << e.path();
  EXPECT_EQ(test::ReadPngFile(saved).width, 640);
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
  ExpectCreditsAndStatus0(demo, window, "q after the others");
}

// A q typed right behind a flood of keys (more than the buffer's 15, as
// fast as the X server takes them) still ends the animation.
TEST_F(WindowE2E, AQuitBehindAFloodOfKeysEndsIt) {
  Demo demo(dir, {"--display", "window", "--seed", "24"});
  unsigned long window = StartWindow(demo, "24");
  ASSERT_NE(window, 0u);
  ASSERT_EQ(test::RunTool({"xdotool", "windowfocus", "--sync", std::to_string(window)}).status, 0);
  ASSERT_EQ(test::RunTool({"xdotool", "type", "--delay", "0", std::string(40, 'x') + "q"}).status, 0);
  ExpectCreditsAndStatus0(demo, window, "q after 40 keys");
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
    ExpectCreditsAndStatus0(demo, window, "close button");
  }
  {
    Demo demo(dir, {"--display", "window", "--seed", "29"});
    unsigned long window = StartWindow(demo, "29");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
    ASSERT_TRUE(test::AskWindowToClose(window));
    ExpectCreditsAndStatus0(demo, window, "close button while held by Pause");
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
  ExpectCreditsAndStatus0(demo, window, "q");
}

// SIGINT is the break key too, as Ctrl+Pause is (a row of the way-out table).
TEST_F(WindowE2E, SigintIsTheBreakKeyToo) {
  Demo demo(dir, {"--display", "window", "--seed", "26"});
  ASSERT_NE(StartWindow(demo, "26"), 0u);
  demo.Signal(SIGINT);
  EXPECT_EQ(demo.Wait(), 255);
  EXPECT_EQ(demo.Out(), "^C\n");
}

// SIGTERM while Pause holds the window ends the animation as it does
// unpaused (as Esc does): a window that waits for a key is not a server that
// stopped answering.
TEST_F(WindowE2E, SigtermWhilePausedIsNoStalledServer) {
  Demo demo(dir, {"--display", "window", "--seed", "27"});
  unsigned long window = StartWindow(demo, "27");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
  ASSERT_TRUE(test::WaitFor([&] { return test::WindowTitle(window) == "vimba - seed 27 - paused"; }))
      << test::WindowTitle(window);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  demo.Signal(SIGTERM);
  EXPECT_EQ(demo.Wait(), 0) << demo.Err();
  EXPECT_TRUE(demo.Out().ends_with(kSignOff)) << demo.Out();
  EXPECT_EQ(demo.Err(), "vimba: seed 27\n");
}

// Pause holds the animation on one frame; F12 saves that frame; the window's
// pixels are exactly that screenshot, each VGA pixel a 2 x 2 block (the
// largest whole scale on the 1280 x 1024 screen), or 1 x 1 in the middle of
// a 1000 x 560 window (which whole numbers fill to 86 % of its height); and a
// headless run to that frame computes the same screenshot. Paced and unpaced
// (where only one frame per refresh is shown).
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
    ASSERT_EQ(test::RunTool({"xdotool", "windowsize", std::to_string(window), "1000", "560"}).status, 0);
    // Looked at once drawn at the new size: nothing lit outside the
    // picture's new place, where the larger picture was, and the same
    // pixels as a look a moment before (the held picture does not change
    // once it is drawn whole).
    const Capture resized =
        test::SettledCapture(window, std::chrono::milliseconds(100), std::chrono::seconds(10), [](const Capture& now) {
          return now.width == 1000 && now.height == 560 && LitOutside(now, {180, 40, 640, 480}) == 0;
        });
    ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));  // x ends the hold and is swallowed
    ExpectCreditsAndStatus0(demo, window, "after the hold");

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
    ASSERT_EQ(resized.height, 560);
    EXPECT_EQ(countWrong(resized, 1, 180, 40), 0);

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
  ExpectCreditsAndStatus0(demo, window, "after the hold");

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

// The window's text mode shows the credits: the terminal the window was
// started from keeps what it showed (the command line that started it), and
// the credits follow as lines.
TEST_F(WindowE2E, TheLaunchingTerminalKeepsItsLines) {
  test::TmuxPane pane;
  if (!pane.available()) GTEST_SKIP() << "tmux is not installed";
  pane.environment = "DISPLAY=" + desktop->display();
  pane.Start(80, 24, "--display window --seed 35", VIMBA_BINARY, dir);
  unsigned long window = test::FindWindow("vimba - seed 35", 10000);
  ASSERT_NE(window, 0u) << pane.CaptureText();
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  // The pane's text up to its last line that is not blank.
  auto written = [&] {
    std::string text = pane.CaptureText();
    text.erase(text.find_last_not_of('\n') + 1);
    return text + "\n";
  };
  EXPECT_TRUE(test::EndCreditsScreen(window, written));
  EXPECT_EQ(pane.WaitForExit(), 0);
  const std::string screen = pane.CaptureText();
  const std::size_t command = screen.find("run.sh");
  EXPECT_LT(command, screen.find(kCreditsStart)) << screen;
  EXPECT_NE(screen.find(kSignOff), std::string::npos) << screen;
}

// A private desktop of W x H pixels with a window manager (openbox), shared
// by a suite's tests, and a folder with the driver file for each test.
template <int W, int H>
class ManagedDesktopTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    desktop = std::make_unique<PrivateDesktop>(W, H);
    managed = desktop->available() && desktop->StartWindowManager();
  }
  static void TearDownTestSuite() { desktop.reset(); }
  void SetUp() override {
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    if (!managed) GTEST_SKIP() << "openbox is not installed";
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
  }
  static inline std::unique_ptr<PrivateDesktop> desktop;
  static inline bool managed = false;
  const test::TempDir temp;
  const std::string& dir = temp.path();
};

// On a 2560 x 1440 desktop whose window manager (openbox) draws a title bar,
// 3x would run off the screen: the window opens at 2x, frame and all on the
// desktop. --scale and --geometry are taken as asked, up to the desktop's size.
class WindowOnALargeDesktop : public ManagedDesktopTest<2560, 1440> {
 protected:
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
    EXPECT_TRUE(test::EndCreditsScreen(window, [&] { return demo.Out(); })) << demo.Err();
    EXPECT_EQ(demo.Wait(), 0) << demo.Err();
  }
};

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
      {{"--scale", "1"}, {640, 480}},
      {{"--scale=3"}, {1920, 1440}},
      {{"--geometry", "1000x700"}, {1000, 700}},
      // Past the desktop: no larger than it (a 16384 x 16384 window took 1.7 GB).
      {{"--geometry", "16384x16384"}, {2560, 1440}},
      {{"--scale", "16"}, {2560, 1440}}};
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
    if (how[1] == "window") {
      unsigned long window = StartWindow(demo, "28");
      EXPECT_TRUE(test::EndCreditsScreen(window, [&] { return demo.Out(); })) << demo.Err();
    }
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

// A 1366 x 768 laptop screen, with a window manager: whole numbers show the
// picture at 640 x 480 there, 62 % of the screen's height.
class WindowOnALaptopScreen : public ManagedDesktopTest<1366, 768> {
 protected:
  // Runs the demo with `args`, holds a frame and captures the window with
  // that frame's screenshot, then ends the run.
  // The window is held once the window manager has given it its size,
  // `w` x `h` (fullscreen).
  void HeldFrame(const std::vector<std::string>& args, int w, int h, Capture& capture, test::ReadPng& png) {
    std::vector<std::string> all{"--display", "window", "--seed", "36"};
    all.insert(all.end(), args.begin(), args.end());
    Demo demo(dir, all);
    unsigned long window = test::FindWindow("vimba - seed 36", 10000);
    ASSERT_NE(window, 0u) << demo.Err();
    test::WaitFor([&] {
      const test::ScreenArea inner = test::InnerArea(window);
      return inner.w == w && inner.h == h;
    });
    std::string shot;
    ASSERT_NO_FATAL_FAILURE(HoldAndSaveIn(dir, demo, window, capture, shot));
    ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));
    EXPECT_TRUE(test::EndCreditsScreen(window, [&] { return demo.Out(); })) << demo.Err();
    EXPECT_EQ(demo.Wait(), 0) << demo.Err();
    png = test::ReadPngFile(shot);
    ASSERT_EQ(png.width, 640);
  }
};

// How far the capture is from the screen expected (0xRRGGBB pixels of the
// capture's size): the largest difference of a colour component, and the
// pixels that differ by more than `tolerance`.
struct Difference {
  int largest = 0;
  long beyond = 0;
};
Difference Compare(const Capture& capture, const std::vector<std::uint32_t>& expected, int tolerance) {
  Difference d;
  if (capture.pixels.size() != expected.size()) return {255, static_cast<long>(expected.size())};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    int worst = 0;
    for (int shift : {0, 8, 16}) {
      worst = std::max(worst, std::abs(static_cast<int>((expected[i] >> shift) & 0xFF) -
                                       static_cast<int>((capture.pixels[i] >> shift) & 0xFF)));
    }
    d.largest = std::max(d.largest, worst);
    d.beyond += worst > tolerance;
  }
  return d;
}

// The frame of a screenshot scaled as the window scales it: sharp (by the
// program's own CPU scaler, which samples as a graphics card's linear
// filtering does) or by a whole number, as 0xRRGGBB.
std::vector<std::uint32_t> ScaledFrame(const test::ReadPng& png, int w, int h) {
  const std::vector<std::uint32_t> colours = test::PaletteRgb(png);
  std::vector<std::uint32_t> frame;
  for (std::uint8_t index : png.indices) frame.push_back(0xFF000000u | colours[index]);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  SharpScaler scaler;
  scaler.Prepare(640, 480, w, h);
  scaler.Scale(frame.data(), out.data(), static_cast<std::size_t>(w) * 4);
  for (std::uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

// What a window of `w` x `h` should show: the screenshot's frame scaled into
// `place`, black around it, and the words `status` where the window draws
// them (present/status_overlay.h), as 0xRRGGBB.
std::vector<std::uint32_t> ExpectedScreen(const test::ReadPng& png, int w, int h, test::ScreenArea place,
                                          const WindowStatus& status = {}) {
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  auto paint = [&](const std::vector<std::uint32_t>& pixels, int x0, int y0, int pw, int ph) {
    for (int y = 0; y < ph; ++y) {
      for (int x = 0; x < pw; ++x) {
        screen[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x0 + x)] =
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pw) + static_cast<std::size_t>(x)] &
            0xFFFFFF;
      }
    }
  };
  paint(ScaledFrame(png, place.w, place.h), place.x, place.y, place.w, place.h);
  const StatusImage words = DrawStatus(status, w, h, {place.x, place.y, place.w, place.h});
  if (words.rect.w > 0) paint(words.pixels, words.rect.x, words.rect.y, words.rect.w, words.rect.h);
  return screen;
}

// Presses F12 while Pause holds the animation and captures the window while
// the title still names the screenshot, so that the screen says so too:
// `notice` is the title's "saved ..." and `shot` the file. Tried again should
// the machine be too slow to capture within the notice's 2 s.
void SaveAndCaptureTheNotice(const std::string& dir, Demo& demo, unsigned long window, const std::string& held,
                             Capture& capture, std::string& notice, std::string& shot) {
  std::string previous;
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(test::SendKeys(window, {"F12"}));
    std::string title;
    ASSERT_TRUE(test::WaitFor([&] {
      title = test::WindowTitle(window);
      return title.rfind(held + " - saved ", 0) == 0 && title != previous;
    })) << title << "; " << demo.Err();
    capture = SettledCapture(window);
    previous = title;
    if (test::WindowTitle(window) != title) continue;  // the notice went meanwhile
    notice = title.substr(held.size() + 3);
    shot = dir + "/" + notice.substr(std::string("saved ").size());
    return;
  }
  FAIL() << "the notice never stayed for a capture";
}

// The screenshot is the frame a headless run computes, and the recording
// holds that frame as it is too: no word the screen showed reached either.
void ExpectTheComputedFrame(const test::ReadPng& png, const std::string& seed, const std::string& gif,
                            const std::string& dir) {
  const std::string frame = png.texts.at("Frame");
  const std::string ref = dir + "/computed.png";
  auto headless = test::RunVimba(
      {.args = {"--display", "none", "--seed", seed, "--frames", frame, "--screenshot", ref}, .inputIsPipe = false});
  ASSERT_EQ(headless.status, 0) << headless.err;
  test::ReadPng computed = test::ReadPngFile(ref);
  EXPECT_EQ(computed.indices, png.indices);
  EXPECT_EQ(test::PaletteRgb(computed), test::PaletteRgb(png));
  test::ReadGif recording = test::ReadGifFile(gif);
  ASSERT_TRUE(recording.ok);
  const auto n = static_cast<std::size_t>(std::stoul(frame));
  ASSERT_GE(recording.frames.size(), n);
  const std::vector<std::uint32_t> colours = test::PaletteRgb(png);
  std::vector<std::uint32_t> picture;
  for (std::uint8_t index : png.indices) picture.push_back(colours[index]);
  EXPECT_TRUE(recording.frames[n - 1].shown == picture) << "frame " << n << " of the recording";
}

// Fullscreen there fills 1024 x 768 by default, sharp: the frame scaled to
// 1280 x 960 and down with the graphics card's linear filtering, within its
// rounding of the program's own sharp scaling, "paused" in the black bar
// beside it. With --scaling integer it stays 640 x 480, exactly the frame,
// in the middle.
TEST_F(WindowOnALaptopScreen, FullscreenFillsTheScreenSharpUnlessIntegerIsAsked) {
  const WindowStatus paused{false, true, ""};
  {
    Capture capture;
    test::ReadPng png;
    ASSERT_NO_FATAL_FAILURE(HeldFrame({"--fullscreen"}, 1366, 768, capture, png));
    ASSERT_EQ(capture.width, 1366);
    ASSERT_EQ(capture.height, 768);
    Difference d = Compare(capture, ExpectedScreen(png, 1366, 768, {171, 0, 1024, 768}, paused), 3);
    EXPECT_EQ(d.beyond, 0) << "largest difference " << d.largest;
  }
  {
    Capture capture;
    test::ReadPng png;
    ASSERT_NO_FATAL_FAILURE(HeldFrame({"--fullscreen", "--scaling", "integer"}, 1366, 768, capture, png));
    ASSERT_EQ(capture.width, 1366);
    Difference d = Compare(capture, ExpectedScreen(png, 1366, 768, {363, 144, 640, 480}, paused), 0);
    EXPECT_EQ(d.beyond, 0);
  }
}

// A window of 1000 x 700 (--geometry, or resized so): whole numbers would
// cover 69 % of its height, so by default, as with --scaling sharp, the
// picture fills its largest 4:3 place, 932 x 699, sharp; --scaling integer
// keeps it at 640 x 480 in the middle.
TEST_F(WindowOnALaptopScreen, AWindowFollowsTheRuleOfFullscreen) {
  const std::pair<std::vector<std::string>, std::pair<test::ScreenArea, int>> cases[] = {
      {{"--geometry", "1000x700"}, {{34, 0, 932, 699}, 3}},
      {{"--geometry", "1000x700", "--scaling=sharp"}, {{34, 0, 932, 699}, 3}},
      {{"--geometry", "1000x700", "--scaling=integer"}, {{180, 110, 640, 480}, 0}},
  };
  for (const auto& [args, expected] : cases) {
    SCOPED_TRACE(args.back());
    Capture capture;
    test::ReadPng png;
    ASSERT_NO_FATAL_FAILURE(HeldFrame(args, 1000, 700, capture, png));
    ASSERT_EQ(capture.width, 1000);
    ASSERT_EQ(capture.height, 700);
    Difference d = Compare(capture, ExpectedScreen(png, 1000, 700, expected.first), expected.second);
    EXPECT_EQ(d.beyond, 0) << "largest difference " << d.largest;
  }
}

// Recording in fullscreen, where no title shows: "• REC" and "paused" in the
// black bar left of the picture while they hold, the screenshot's name with
// them for 2 s, and beside them the held frame as it is. Neither the
// screenshot nor the recording has a word of it.
TEST_F(WindowOnALaptopScreen, FullscreenSaysBesideThePictureWhatTheTitleSays) {
  const std::string gif = dir + "/run.gif";
  Demo demo(dir, {"--display", "window", "--seed", "37", "--fullscreen", "--record", gif});
  unsigned long window = test::FindWindow("vimba - seed 37", 10000);
  ASSERT_NE(window, 0u) << demo.Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const std::string held = "vimba - seed 37 - \u25CF REC - paused";
  ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
  ASSERT_TRUE(test::WaitFor([&] { return test::WindowTitle(window) == held; })) << test::WindowTitle(window);
  const Capture paused = SettledCapture(window);
  Capture noticed;
  std::string notice, shot;
  ASSERT_NO_FATAL_FAILURE(SaveAndCaptureTheNotice(dir, demo, window, held, noticed, notice, shot));
  ASSERT_TRUE(test::WaitFor([&] { return test::WindowTitle(window) == held; })) << "the notice did not go";
  const Capture after = SettledCapture(window);
  ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));
  ExpectCreditsAndStatus0(demo, window, "q");

  const test::ReadPng png = test::ReadPngFile(shot);
  ASSERT_EQ(png.width, 640) << shot;
  const test::ScreenArea place{171, 0, 1024, 768};
  const std::pair<const Capture*, WindowStatus> screens[] = {
      {&paused, {true, true, ""}}, {&noticed, {true, true, notice}}, {&after, {true, true, ""}}};
  for (const auto& [capture, status] : screens) {
    SCOPED_TRACE(status.notice.empty() ? "REC, paused" : status.notice);
    ASSERT_EQ(capture->width, 1366);
    Difference d = Compare(*capture, ExpectedScreen(png, 1366, 768, place, status), 3);
    EXPECT_EQ(d.beyond, 0) << "largest difference " << d.largest;
    const Difference without = Compare(*capture, ExpectedScreen(png, 1366, 768, place), 3);
    EXPECT_GT(without.beyond, 100) << "no words beside the picture";
  }
  ExpectTheComputedFrame(png, "37", gif, dir);
}

// Maximised, as the title bar's button asks the window manager, the window
// follows the rule fullscreen follows: whole numbers would leave the picture
// at 640 x 480 in the 1366 x 749 window (64 % of its height), so it fills
// 996 x 747 sharp; --scaling integer keeps 640 x 480, centred; --scaling
// sharp opens the window at the largest 4:3 size, 988 x 741, filled. Given
// back its size, the window shows the picture as it opened. Each change is
// drawn while Pause holds the frame: at once, not with the next frame.
TEST_F(WindowOnALaptopScreen, AMaximisedWindowFillsAsFullscreenDoes) {
  struct Case {
    std::vector<std::string> args;
    test::ScreenArea opened;     // the window's first size, the picture filling it
    test::ScreenArea maximised;  // the picture's place in the maximised window
    int tolerance;               // for sharp scaling on the graphics card
  };
  const Case cases[] = {
      {{}, {0, 0, 640, 480}, {185, 1, 996, 747}, 3},
      {{"--scaling", "integer"}, {0, 0, 640, 480}, {363, 134, 640, 480}, 0},
      {{"--scaling", "sharp"}, {0, 0, 988, 741}, {185, 1, 996, 747}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "default" : c.args[1]);
    std::vector<std::string> args{"--display", "window", "--seed", "39"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Demo demo(dir, args);
    unsigned long window = test::FindWindow("vimba - seed 39", 10000);
    ASSERT_NE(window, 0u) << demo.Err();
    auto sized = [&](int w, int h) {
      return test::WaitFor([&] {
        const test::ScreenArea inner = test::InnerArea(window);
        return inner.w == w && inner.h == h;
      });
    };
    ASSERT_TRUE(sized(c.opened.w, c.opened.h)) << test::InnerArea(window).w << " x " << test::InnerArea(window).h;
    Capture opened;
    std::string shot;
    ASSERT_NO_FATAL_FAILURE(HoldAndSaveIn(dir, demo, window, opened, shot));
    const test::ReadPng png = test::ReadPngFile(shot);
    ASSERT_EQ(png.width, 640);
    EXPECT_EQ(Compare(opened, ExpectedScreen(png, c.opened.w, c.opened.h, c.opened), c.tolerance).beyond, 0);

    // The picture follows each size as it comes; the last capture is checked.
    auto shows = [&](int w, int h, test::ScreenArea place, Difference& d) {
      return test::WaitFor([&] {
        d = Compare(test::CaptureWindow(window), ExpectedScreen(png, w, h, place), c.tolerance);
        return d.beyond == 0;
      });
    };
    Difference d;
    ASSERT_TRUE(test::MaximiseWindow(window, true));
    ASSERT_TRUE(sized(1366, 749)) << test::InnerArea(window).w << " x " << test::InnerArea(window).h;
    EXPECT_TRUE(shows(1366, 749, c.maximised, d)) << d.beyond << " pixels differ, by up to " << d.largest;
    ASSERT_TRUE(test::MaximiseWindow(window, false));
    ASSERT_TRUE(sized(c.opened.w, c.opened.h));
    EXPECT_TRUE(shows(c.opened.w, c.opened.h, c.opened, d)) << d.beyond << " pixels differ after the restore";
    ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));
    ExpectCreditsAndStatus0(demo, window, "q");
  }
}

// On the credits screen F11 and Alt+Enter turn fullscreen on and off as in
// the animation, the text screen refitted to the picture's place (sharp,
// 1024 x 768 between black bars); neither they nor the desktop's keys
// (Shift, Ctrl, Alt or Super alone, Alt+Tab, which openbox takes for its
// window switcher and gives the focus back with) end it. A key then does.
TEST_F(WindowOnALaptopScreen, OnTheCreditsScreenFullscreenAndDesktopKeysAreNoAnswer) {
  Demo demo(dir, {"--display", "window", "--seed", "44"});
  unsigned long window = test::FindWindow("vimba - seed 44", 10000);
  ASSERT_NE(window, 0u) << demo.Err();
  ASSERT_TRUE(test::SendKeys(window, {"q"}));
  ASSERT_TRUE(CreditsWritten(demo)) << demo.Err();
  auto sized = [&](int w, int h) {
    return test::WaitFor([&] {
      const test::ScreenArea inner = test::InnerArea(window);
      return inner.w == w && inner.h == h;
    });
  };
  ASSERT_TRUE(test::SendKeys(window, {"F11"}));
  ASSERT_TRUE(sized(1366, 768)) << "F11 did not make the text screen fullscreen";
  std::vector<std::vector<std::uint32_t>> screens;
  for (const std::vector<std::uint32_t>& text : CreditsScreens(1024, 768)) {
    std::vector<std::uint32_t> screen(std::size_t{1366} * 768, 0);
    for (std::size_t y = 0; y < 768; ++y) std::copy_n(text.begin() + y * 1024, 1024, screen.begin() + y * 1366 + 171);
    screens.push_back(std::move(screen));
  }
  EXPECT_TRUE(test::WaitFor([&] {
    const Capture shown = test::CaptureWindow(window);
    return shown.pixels == screens[0] || shown.pixels == screens[1];
  })) << "the text screen is not at the picture's fullscreen place";
  ASSERT_TRUE(test::SendKeys(window, {"shift", "ctrl", "alt", "super", "alt+Tab"}));
  ASSERT_TRUE(test::SendKeys(window, {"alt+Return"}));
  EXPECT_TRUE(sized(640, 480)) << "Alt+Enter did not give the window back";
  EXPECT_EQ(demo.Wait(300), -1) << "the text screen ended: " << demo.Err();
  ASSERT_TRUE(test::SendKeys(window, {"space"}));
  EXPECT_EQ(demo.Wait(5000), 0) << demo.Err();
}

// A screen the picture fills (1280 x 960 at 2x) leaves no bar: the words go
// in the picture's top-left corner, for 2 s after the last came, and the
// screen is then exactly the held frame again.
class WindowOnAFourByThreeScreen : public ManagedDesktopTest<1280, 960> {};

TEST_F(WindowOnAFourByThreeScreen, WithoutABarTheWordsShowInTheCornerForTwoSeconds) {
  const std::string gif = dir + "/run.gif";
  Demo demo(dir, {"--display", "window", "--seed", "38", "--fullscreen", "--record", gif});
  unsigned long window = test::FindWindow("vimba - seed 38", 10000);
  ASSERT_NE(window, 0u) << demo.Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const std::string held = "vimba - seed 38 - \u25CF REC - paused";
  ASSERT_TRUE(test::SendKeys(window, {"Pause"}));
  ASSERT_TRUE(test::WaitFor([&] { return test::WindowTitle(window) == held; })) << test::WindowTitle(window);
  Capture noticed;
  std::string notice, shot;
  ASSERT_NO_FATAL_FAILURE(SaveAndCaptureTheNotice(dir, demo, window, held, noticed, notice, shot));
  const test::ReadPng png = test::ReadPngFile(shot);
  ASSERT_EQ(png.width, 640) << shot;
  const test::ScreenArea place{0, 0, 1280, 960};
  Difference d = Compare(noticed, ExpectedScreen(png, 1280, 960, place, {true, true, notice}), 0);
  EXPECT_EQ(d.beyond, 0) << "the corner does not show the words";
  EXPECT_TRUE(test::WaitFor([&] {
    d = Compare(test::CaptureWindow(window), ExpectedScreen(png, 1280, 960, place), 0);
    return d.beyond == 0;
  })) << d.beyond << " pixels still differ from the held frame";
  ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));
  ExpectCreditsAndStatus0(demo, window, "q");
  ExpectTheComputedFrame(png, "38", gif, dir);
}

}  // namespace
}  // namespace vimba
