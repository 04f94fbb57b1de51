// The built program in real terminals that show pixels, on a private X
// server: xterm as a VT340 (sixel) and kitty (the kitty graphics protocol,
// on Mesa's software OpenGL). The demo is held with the Pause key (p), the
// terminal's window captured, and the picture in it compared with the
// program's own frame at the same seed and frame number (a headless
// --screenshot), pixel for pixel at the chosen scale, or scaled sharp by the
// program's own sharp scaler where the terminal's room asks for it. Then
// the hold ends,
// q leaves, and the credits, the exit status and the terminal's settings
// are checked. Each test is skipped when its terminal, Xvfb, xdotool or
// openbox is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/window/desktop.h"
#include "platform/present/sharp_scale.h"
#include "platform/terminal/sixel_encoder.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

using test::Capture;
using test::ReadPngFile;
using test::ReadWholeFile;
using test::WaitFor;

using test::OnPath;

// Pixel (x, y) of a picture `width` wide, row by row.
std::size_t At(int x, int y, int width) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// A picture as 0xRRGGBB, with the box of its non-black pixels.
struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  int left = 0, top = 0, right = -1, bottom = -1;
};

// `margin` is the colour of the terminal's own margins, which counts as
// unlit in both pictures. Only rows `fromRow` to `toRow` count (all of them
// by default).
void FindLitBox(Rgb& picture, std::uint32_t margin, int fromRow = 0, int toRow = -1) {
  picture.left = picture.width;
  picture.top = picture.height;
  picture.right = picture.bottom = -1;
  if (toRow < 0 || toRow >= picture.height) toRow = picture.height - 1;
  for (int y = std::max(fromRow, 0); y <= toRow; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t c = picture.pixels[At(x, y, picture.width)] & 0xFFFFFF;
      if (c == 0 || c == margin) continue;
      picture.left = std::min(picture.left, x);
      picture.right = std::max(picture.right, x);
      picture.top = std::min(picture.top, y);
      picture.bottom = std::max(picture.bottom, y);
    }
  }
}

// A screenshot as the terminal shows it: its registers' colours through
// `toTerminal`, each pixel repeated `scale` times.
Rgb ScreenshotAsShown(const std::string& path, int scale, std::uint32_t (*toTerminal)(const png_color&)) {
  test::ReadPng png = ReadPngFile(path);
  Rgb out;
  if (png.width == 0) return out;
  out.width = png.width * scale;
  out.height = png.height * scale;
  out.pixels.resize(At(0, out.height, out.width));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::uint8_t index = png.indices[At(x / scale, y / scale, png.width)];
      out.pixels[At(x, y, out.width)] =
          index < png.palette.size() ? toTerminal(png.palette[index]) : 0;
    }
  }
  return out;
}

// 8-bit components as a 6-bit DAC value was written in them (v << 2 | v >> 4).
std::uint32_t Exact(const png_color& c) {
  return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 | c.blue;
}

// A screenshot scaled sharp to `width` x `height` by the program's own
// scaler (as the terminal display does), each 8-bit component then as the
// terminal shows it (`toTerminal`).
Rgb SharpAsShown(const std::string& path, int width, int height, std::uint32_t (*toTerminal)(std::uint32_t)) {
  test::ReadPng png = ReadPngFile(path);
  Rgb out;
  if (png.width == 0 || width <= 0 || height <= 0) return out;
  std::vector<std::uint32_t> source(At(0, png.height, png.width));
  for (std::size_t p = 0; p < source.size(); ++p) {
    const std::uint8_t index = png.indices[p];
    source[p] = 0xFF000000u | (index < png.palette.size() ? Exact(png.palette[index]) : 0);
  }
  SharpScaler scaler;
  scaler.Prepare(png.width, png.height, width, height);
  out.width = width;
  out.height = height;
  out.pixels.resize(At(0, height, width));
  scaler.Scale(source.data(), out.pixels.data(), static_cast<std::size_t>(width) * 4);
  for (std::uint32_t& p : out.pixels) p = toTerminal(p & 0xFFFFFF);
  return out;
}

std::uint32_t AsSent(std::uint32_t rgb) { return rgb; }

// As a sixel terminal shows 8-bit colour: as a percent, the percent as 8 bits.
std::uint32_t BytesThroughPercent(std::uint32_t rgb) {
  auto channel = [](std::uint32_t v8) {
    const auto percent = static_cast<std::uint32_t>(ByteToPercent(static_cast<std::uint8_t>(v8 & 0xFF)));
    return (percent * 255 + 50) / 100;
  };
  return channel(rgb >> 16) << 16 | channel(rgb >> 8) << 8 | channel(rgb);
}

// The size of the last picture in the log: a sixel image's raster
// attributes, or a kitty image's s= and v=.
std::pair<int, int> LastPictureSize(const std::string& log) {
  std::size_t sixel = log.rfind("\x1bP0;0;0q\"1;1;");
  if (sixel != std::string::npos) {
    int w = 0, h = 0;
    std::sscanf(log.c_str() + sixel + 13, "%d;%d", &w, &h);
    return {w, h};
  }
  std::size_t kitty = log.rfind("\x1b_Ga=T,");
  if (kitty != std::string::npos) {
    std::size_t s = log.find(",s=", kitty), v = log.find(",v=", kitty);
    if (s != std::string::npos && v != std::string::npos) return {std::atoi(log.c_str() + s + 3), std::atoi(log.c_str() + v + 3)};
  }
  return {0, 0};
}

// As a sixel terminal shows it: the DAC value as a percent (how sixel names
// colours), the percent as 8 bits.
std::uint32_t ThroughPercent(const png_color& c) {
  auto channel = [](std::uint8_t v8) {
    int dac = v8 >> 2;
    int percent = (dac * 200 + 63) / 126;
    return static_cast<std::uint32_t>((percent * 255 + 50) / 100);
  };
  return channel(c.red) << 16 | channel(c.green) << 8 | channel(c.blue);
}

// Where a comparison found its differences: the offset of the capture's
// lit box from the expected one's, and the box of the differing pixels in
// the expected picture.
struct DifferenceBox {
  int dx = 0, dy = 0;
  int left = 0, top = 0, right = -1, bottom = -1;
};

// Pixels of `expected` that differ in the capture by more than `tolerance`
// per component, with the pictures' lit boxes aligned.
long Mismatches(Rgb expected, const Capture& capture, int tolerance, DifferenceBox* where = nullptr) {
  Rgb shown{capture.width, capture.height, capture.pixels};
  if (shown.pixels.empty()) return -1;
  const std::uint32_t margin = shown.pixels[0] & 0xFFFFFF;  // the window's corner
  FindLitBox(expected, margin);
  FindLitBox(shown, margin);
  // The "paused" sign is under the picture: the box is found again in the
  // rows that the picture's lit rows take, from the top lit row on.
  FindLitBox(shown, margin, shown.top, shown.top + (expected.bottom - expected.top));
  if (expected.right < 0 || shown.right < 0) return -1;
  int dx = shown.left - expected.left, dy = shown.top - expected.top;
  if (dx < 0 || dy < 0 || dx + expected.width > shown.width || dy + expected.height > shown.height) return -1;
  DifferenceBox box{dx, dy, expected.width, expected.height, -1, -1};
  long bad = 0;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      std::uint32_t a = expected.pixels[At(x, y, expected.width)];
      std::uint32_t b = shown.pixels[At(x + dx, y + dy, shown.width)];
      for (int shift = 0; shift <= 16; shift += 8) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > tolerance) {
          ++bad;
          box.left = std::min(box.left, x);
          box.right = std::max(box.right, x);
          box.top = std::min(box.top, y);
          box.bottom = std::max(box.bottom, y);
          break;
        }
      }
    }
  }
  if (where != nullptr) *where = box;
  return bad;
}

class TerminalGraphics : public testing::Test {
 protected:
  void RequireTools(const std::string& terminal, int width, int height) {
    for (const std::string& tool : {terminal, std::string("xdotool"), std::string("xwd"), std::string("openbox"), std::string("script")}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    desktop_.emplace(width, height);
    if (!desktop_->available()) GTEST_SKIP() << "Xvfb is not installed";
    if (!desktop_->StartWindowManager()) GTEST_SKIP() << "openbox did not start";
  }

  // The demo inside the terminal, under script(1), which logs what it
  // writes: a shell around it keeps the exit status and the terminal's
  // settings before and after, and the window stays open a while after.
  std::string Script(const std::string& graphics) {
    std::string run = dir_ + "/run.sh";
    FILE* f = std::fopen(run.c_str(), "w");
    std::fprintf(f,
                 "cd '%s' && stty -g > '%s/before'\n"
                 "'%s' --display terminal --terminal-graphics %s --seed %d --fps %d --screenshot '%s/end.png'"
                 " 2>'%s/stderr'\n"
                 "echo $? > '%s/status.tmp'\nstty -g > '%s/after'\nmv '%s/status.tmp' '%s/status'\n"
                 "sleep 30\n",
                 VIMBA_BUILD_DIR, dir_.c_str(), VIMBA_BINARY, graphics.c_str(), kSeed, kFps, dir_.c_str(),
                 dir_.c_str(), dir_.c_str(), dir_.c_str(), dir_.c_str(), dir_.c_str());
    std::fclose(f);
    return "echo $$ > '" + dir_ + "/script.pid'; exec script -qfc 'sh " + run + "' '" + dir_ + "/log'";
  }

  void Launch(const std::vector<std::string>& args) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);  // the terminal and what runs in it end together
      std::vector<char*> argv;
      argv.reserve(args.size() + 1);
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      unsetenv("TMUX");
      execvp(argv[0], argv.data());
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);  // whichever of the two comes first
  }

  void TearDown() override {
    // script(1) outlives a terminal that is gone (and blocks SIGTERM): its
    // end hangs up the demo's terminal, which ends the demo after a failed
    // test.
    std::string script = ReadWholeFile(dir_ + "/script.pid");
    if (!script.empty()) kill(static_cast<pid_t>(std::stol(script)), SIGKILL);
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Holds the demo, finds which frame the terminal shows, and checks the
  // picture against the program's own frame (its screenshot as `asShown`
  // makes it what the terminal shows); then leaves with q.
  void CheckHeldPictureAndWayOut(const std::string& title, const std::function<Rgb(const std::string&)>& asShown,
                                 int tolerance) {
    unsigned long window = test::FindWindow(title, 20000);
    ASSERT_NE(window, 0u) << "the terminal's window did not appear";
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(test::SendKeys(window, {"p"}));
    const auto held = std::chrono::steady_clock::now();
    // The held frame is written out and drawn: the terminal's window stays
    // the same from one look to the next, half a second apart.
    const Capture capture = test::SettledCapture(window, std::chrono::milliseconds(500), std::chrono::seconds(20));
    ASSERT_GT(capture.width, 0);

    // The held frame is at most the number of frames since the start.
    // The program started after its window appeared.
    const auto seconds = std::chrono::duration<double>(held - started).count();
    const int latest = static_cast<int>(seconds * kFps) + 5;
    std::optional<int> frame;
    long best = -1;
    int bestFrame = 0;
    DifferenceBox bestBox;
    Rgb bestExpected;
    for (int n = latest; n >= 1 && !frame; --n) {
      const std::string path = dir_ + "/frame.png";
      test::RunResult r = test::RunVimba({.args = {"--display", "none", "--seed", std::to_string(kSeed), "--frames",
                                                   std::to_string(n), "--screenshot", path},
                                          .inputIsPipe = false});
      ASSERT_EQ(r.status, 0);
      Rgb expected = asShown(path);
      DifferenceBox box;
      long bad = Mismatches(expected, capture, tolerance, &box);
      if (bad == 0) frame = n;
      if (bad >= 0 && (best < 0 || bad < best)) {
        best = bad;
        bestFrame = n;
        bestBox = box;
        bestExpected = std::move(expected);
      }
    }
    if (!frame) {
      // The two pictures stay in the build's test folder for a person to
      // compare.
      const std::string kept = std::string(VIMBA_BUILD_DIR) + "/Testing/Temporary/" + title;
      test::SaveCapture(capture, kept + "-shown.ppm");
      if (best >= 0) test::SaveCapture({bestExpected.width, bestExpected.height, bestExpected.pixels}, kept + "-expected.ppm");
    }
    ASSERT_TRUE(frame) << "the terminal shows none of frames 1.." << latest << " (fewest differing pixels: " << best
                       << ", frame " << bestFrame << ", at x " << bestBox.left << ".." << bestBox.right << ", y "
                       << bestBox.top << ".." << bestBox.bottom << " of " << bestExpected.width << "x"
                       << bestExpected.height << ", offset " << bestBox.dx << "," << bestBox.dy << " in "
                       << capture.width << "x" << capture.height << "; pictures in Testing/Temporary/" << title
                       << "-*.ppm)";

    ASSERT_TRUE(test::SendKeys(window, {"x", "q"}));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir_ + "/status"); }, std::chrono::seconds(15)));
    EXPECT_EQ(ReadWholeFile(dir_ + "/status"), "0\n");
    EXPECT_EQ(ReadWholeFile(dir_ + "/before"), ReadWholeFile(dir_ + "/after")) << "terminal settings restored";
    EXPECT_GT(ReadPngFile(dir_ + "/end.png").width, 0);

    // The credits on the normal screen, and the picture gone from it (once
    // the terminal has drawn what the end wrote).
    std::string path = dir_ + "/frame.png";
    test::RunVimba({.args = {"--display", "none", "--seed", std::to_string(kSeed), "--frames", std::to_string(*frame),
                             "--screenshot", path},
                    .inputIsPipe = false});
    const Rgb heldFrame = asShown(path);
    Capture after;
    WaitFor([&] {
      after = test::CaptureWindow(window);
      return after.width > 0 && Mismatches(heldFrame, after, tolerance) != 0;
    });
    ASSERT_GT(after.width, 0) << "the terminal's window stays after the demo";
    EXPECT_NE(Mismatches(heldFrame, after, tolerance), 0);
  }

  static constexpr int kSeed = 7;
  static constexpr int kFps = 20;
  std::optional<test::PrivateDesktop> desktop_;
  const test::TempDir temp_;
  const std::string& dir_ = temp_.path();
  pid_t pid_ = -1;
};

// xterm as a VT340 with cells of 6 x 13 pixels: 120 x 40 cells hold the
// picture at 1x (720 x 520 pixels).
TEST_F(TerminalGraphics, SixelInXtermShowsTheExactFrame) {
  RequireTools("xterm", 1280, 1024);
  if (testing::Test::IsSkipped()) return;
  Launch({"xterm", "-ti", "vt340", "-geometry", "120x40", "-fn", "6x13", "-T", "vimba-sixel", "-e", "sh", "-c",
          Script("auto")});
  CheckHeldPictureAndWayOut("vimba-sixel", [](const std::string& path) { return ScreenshotAsShown(path, 1, ThroughPercent); }, 2);
  // The picture was sixel, and the credits came after the normal screen.
  std::string log = ReadWholeFile(dir_ + "/log");
  EXPECT_NE(log.find("\x1bP0;0;0q"), std::string::npos);
  std::size_t normal = log.rfind("\x1b[?1049l");
  ASSERT_NE(normal, std::string::npos);
  EXPECT_NE(log.find("VIMBA", normal), std::string::npos);
  EXPECT_NE(log.find("\x1b[?8452l"), std::string::npos) << "the sixel cursor mode is reset";
}

// A large xterm as a VT340 with its default resources, most of a 1920 x
// 1080 screen (DejaVu Sans Mono at 12 points: 165 x 50 cells of 10 x 20
// pixels): room for the picture at 2x, but xterm shows no sixel image
// larger than its limit (1000 x 1000 pixels by default) and nothing of one
// that is larger. Within it whole numbers give 1x, less than half its
// height: the picture is scaled sharp to 1000 x 750, as the program's own
// sharp scaler makes it.
TEST_F(TerminalGraphics, SixelIsSharpWithinTheLargestImageXtermTakes) {
  RequireTools("xterm", 1920, 1080);
  if (testing::Test::IsSkipped()) return;
  Launch({"xterm", "-ti", "vt340", "-fa", "DejaVu Sans Mono", "-fs", "12", "-geometry", "165x50", "-T",
          "vimba-large", "-e", "sh", "-c", Script("auto")});
  CheckHeldPictureAndWayOut("vimba-large", [](const std::string& path) { return SharpAsShown(path, 1000, 750, BytesThroughPercent); }, 2);
  EXPECT_EQ(LastPictureSize(ReadWholeFile(dir_ + "/log")), (std::pair<int, int>{1000, 750}));
}

// kitty, 1500 x 1100 pixels: the picture at 2x.
TEST_F(TerminalGraphics, KittyShowsTheExactFrameAtTwice) {
  RequireTools("kitty", 1600, 1200);
  if (testing::Test::IsSkipped()) return;
  Launch({"kitty", "-o", "initial_window_width=1500", "-o", "initial_window_height=1100", "-o",
          "remember_window_size=no", "-o", "background=#ffffff", "-T", "vimba-kitty", "sh", "-c", Script("auto")});
  CheckHeldPictureAndWayOut("vimba-kitty", [](const std::string& path) { return ScreenshotAsShown(path, 2, Exact); }, 0);
  std::string log = ReadWholeFile(dir_ + "/log");
  EXPECT_NE(log.find("\x1b_Ga=T,i=1,p=1,f=24,o=z"), std::string::npos);
  std::size_t deleted = log.rfind("\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
  std::size_t normal = log.rfind("\x1b[?1049l");
  ASSERT_NE(deleted, std::string::npos) << "the picture is deleted";
  ASSERT_NE(normal, std::string::npos);
  EXPECT_LT(deleted, normal);
  EXPECT_NE(log.find("VIMBA", normal), std::string::npos) << "the credits on the normal screen";
}

// kitty at 1366 x 768 pixels: whole numbers give 1x, two thirds of the
// height, so the picture is scaled sharp to the largest 4:3 size, exactly
// as the program's own sharp scaler makes it.
TEST_F(TerminalGraphics, KittyShowsTheSharpFrame) {
  RequireTools("kitty", 1600, 1200);
  if (testing::Test::IsSkipped()) return;
  Launch({"kitty", "-o", "initial_window_width=1366", "-o", "initial_window_height=768", "-o",
          "remember_window_size=no", "-o", "background=#ffffff", "-T", "vimba-kitty-sharp", "sh", "-c", Script("auto")});
  std::pair<int, int> size;
  CheckHeldPictureAndWayOut("vimba-kitty-sharp",
                            [&](const std::string& path) {
                              if (size.first == 0) size = LastPictureSize(ReadWholeFile(dir_ + "/log"));
                              return SharpAsShown(path, size.first, size.second, AsSent);
                            },
                            0);
  EXPECT_GT(size.first, 900) << "not sharp to the window";
  EXPECT_EQ(size.first * 3, size.second * 4) << "not 4:3";
}

}  // namespace
}  // namespace vimba
