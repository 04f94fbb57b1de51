// The demo as a screensaver hack: in a window the test makes and hands it
// (--window-id, as a settings dialog's preview does), and under the real
// XScreenSaver daemon (--root), each on a private X server.
#include <gtest/gtest.h>
#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <regex>

#include "e2e/window/desktop.h"
#include "platform/present/sharp_scale.h"
#include "platform/present/status_overlay.h"
#include "platform/screensaver/screensaver_list.h"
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
using test::Capture;
using test::PrivateDesktop;
using Demo = test::BackgroundRun;

struct Rect {
  int x, y, w, h;
};

// Lit pixels inside `inside`, and lit pixels outside it (the border, which
// must stay black).
struct LitCount {
  long inside = 0, outside = 0;
};

LitCount CountLit(const Capture& c, Rect inside) {
  LitCount n;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      if (c.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.width) +
                   static_cast<std::size_t>(x)] == 0) {
        continue;
      }
      bool in = x >= inside.x && x < inside.x + inside.w && y >= inside.y && y < inside.y + inside.h;
      ++(in ? n.inside : n.outside);
    }
  }
  return n;
}

// A foreign window's background, until the demo paints over it.
constexpr std::uint32_t kForeignGrey = 0x808080;
bool NoGrey(const Capture& c) {
  return c.width > 0 && std::find(c.pixels.begin(), c.pixels.end(), kForeignGrey) == c.pixels.end();
}

// How long a step may take on a loaded machine before it counts as hung.
constexpr int kPatienceMs = 30000;
constexpr std::chrono::milliseconds kPatience{kPatienceMs};

using test::OnPath;

// A plain top-level window of another client, as a settings dialog's preview.
class ForeignWindow {
 public:
  ForeignWindow(int w, int h, int x = 0, int y = 0) : x_(XOpenDisplay(nullptr)) {
    if (!x_) return;
    // A grey background: the demo's black border must paint over it.
    window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), x, y, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), 0, 0, kForeignGrey);
    XMapWindow(x_, window_);
    XSync(x_, False);
  }
  ~ForeignWindow() {
    if (!x_) return;
    if (window_) XDestroyWindow(x_, window_);
    XCloseDisplay(x_);
  }
  unsigned long root() const { return x_ ? DefaultRootWindow(x_) : 0; }
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;
  unsigned long id() const { return window_; }
  void Resize(int w, int h) {
    XResizeWindow(x_, window_, static_cast<unsigned>(w), static_cast<unsigned>(h));
    XSync(x_, False);
  }
  void Destroy() {
    XDestroyWindow(x_, window_);
    XSync(x_, False);
    window_ = 0;
  }

 private:
  ::Display* x_;
  Window window_ = 0;
};

class WindowIdE2E : public testing::Test {
 protected:
  void SetUp() override {
    desktop = std::make_unique<PrivateDesktop>();
    if (!desktop->available()) GTEST_SKIP() << "Xvfb is not installed";
    if (!OnPath("xwd")) GTEST_SKIP() << "xwd is not installed";
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
  }
  void TearDown() override { desktop.reset(); }
  // What a window shows once a run has ended in it, and the run's screenshot
  // of that last frame as 0xRRGGBB.
  struct LastFrame {
    Capture shown;
    std::vector<std::uint32_t> frame;  // 640 x 480
    std::uint32_t At(int x, int y) const {
      return frame[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)];
    }
  };
  // Runs 45 frames of seed 31 in a foreign window of `w` x `h`.
  void ShowLastFrame(int w, int h, LastFrame& last, const std::vector<std::string>& more = {}) {
    ForeignWindow window(w, h);
    std::string shot = dir + "/shot.png";
    std::vector<std::string> args{"--window-id", std::to_string(window.id()), "--seed", "31", "--frames", "45",
                                  "--screenshot", shot};
    args.insert(args.end(), more.begin(), more.end());
    Demo demo(dir, args);
    ASSERT_EQ(demo.Wait(kPatienceMs), 0) << demo.Err();
    EXPECT_EQ(demo.Out(), "");
    test::ReadPng png = test::ReadPngFile(shot);
    ASSERT_EQ(png.width, 640);
    const std::vector<std::uint32_t> colours = test::PaletteRgb(png);
    for (std::uint8_t index : png.indices) last.frame.push_back(colours[index]);
    last.shown = test::CaptureWindow(window.id());
    ASSERT_EQ(last.shown.width, w);
    ASSERT_EQ(last.shown.height, h);
  }
  std::unique_ptr<PrivateDesktop> desktop;
  const test::TempDir temp;
  const std::string& dir = temp.path();
};

// A 500 x 300 preview holds the picture at 400 x 300 (the largest 4:3 fit,
// centred); grown to 700 x 500 it holds it at 640 x 480 (whole scale 1).
// Black around it both times; no key is read; the window's destruction ends
// the run with status 0 and nothing on standard output.
TEST_F(WindowIdE2E, PictureLandsInTheWindowAndFollowsItsSize) {
  ForeignWindow preview(500, 300);
  ASSERT_NE(preview.id(), 0u);
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%lx", preview.id());
  Demo demo(dir, {"-window-id", hex, "--seed", "5"});
  // Each picture is looked at once the demo has painted the whole window
  // (none of its grey left) with lit pixels where the picture goes.
  Capture small;
  test::WaitFor(
      [&] {
        small = test::CaptureWindow(preview.id());
        return NoGrey(small) && CountLit(small, {50, 0, 400, 300}).inside > 100;
      },
      kPatience);
  ASSERT_EQ(small.width, 500);
  LitCount n = CountLit(small, {50, 0, 400, 300});
  EXPECT_GT(n.inside, 100) << demo.Err();
  EXPECT_EQ(n.outside, 0);

  preview.Resize(700, 500);
  Capture big;
  test::WaitFor(
      [&] {
        big = test::CaptureWindow(preview.id());
        return big.width == 700 && NoGrey(big) && CountLit(big, {0, 0, 450, 300}).outside > 0;
      },
      kPatience);
  ASSERT_EQ(big.width, 700);
  ASSERT_EQ(big.height, 500);
  n = CountLit(big, {30, 10, 640, 480});
  EXPECT_GT(n.inside, 100);
  EXPECT_EQ(n.outside, 0) << demo.Err();
  // Lit pixels where the small window had no room: the picture grew.
  EXPECT_GT(CountLit(big, {0, 0, 450, 300}).outside, 0);

  EXPECT_EQ(demo.Wait(300), -1) << "ended early: " << demo.Err();
  preview.Destroy();
  EXPECT_EQ(demo.Wait(kPatienceMs), 0) << demo.Err();
  EXPECT_EQ(demo.Out(), "");
}

// The window holds exactly the program's own frame at scale 2: the last frame
// of a --frames run stays in it, and equals the run's screenshot pixel for
// pixel (each screenshot pixel a 2 x 2 block), with black rows around it.
TEST_F(WindowIdE2E, WindowShowsTheComputedFrameScaledByTwo) {
  LastFrame last;
  ASSERT_NO_FATAL_FAILURE(ShowLastFrame(1280, 1000, last));
  std::vector<std::uint32_t> expected(std::size_t{1280} * 1000, 0);  // black above and below
  for (int y = 20; y < 980; ++y) {
    for (int x = 0; x < 1280; ++x) {
      expected[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)] =
          last.At(x / 2, (y - 20) / 2);
    }
  }
  long mismatches = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    mismatches += last.shown.pixels[i] != expected[i];
  }
  EXPECT_EQ(mismatches, 0);
  auto lit =
      std::count_if(expected.begin(), expected.end(), [](std::uint32_t p) { return p != 0; });
  EXPECT_GT(lit, 1000);
}

// A 1200 x 900 window, where whole numbers would leave the picture at
// 640 x 480 (53 % of the height): by default a screensaver fills it sharp,
// the frame scaled to 1280 x 960 and down with linear filtering, exactly as
// the program's sharp scaler computes it; --scaling integer keeps 640 x 480
// in the middle, black around it.
TEST_F(WindowIdE2E, ALargeWindowIsFilledSharpUnlessIntegerIsAsked) {
  for (bool integer : {false, true}) {
    SCOPED_TRACE(integer ? "--scaling integer" : "default");
    LastFrame last;
    std::vector<std::string> more;
    if (integer) more = {"--scaling", "integer"};
    ASSERT_NO_FATAL_FAILURE(ShowLastFrame(1200, 900, last, more));
    const Rect place = integer ? Rect{280, 210, 640, 480} : Rect{0, 0, 1200, 900};
    std::vector<std::uint32_t> frame, scaled(static_cast<std::size_t>(place.w) * static_cast<std::size_t>(place.h));
    for (std::uint32_t rgb : last.frame) frame.push_back(0xFF000000u | rgb);
    SharpScaler scaler;
    scaler.Prepare(640, 480, place.w, place.h);
    scaler.Scale(frame.data(), scaled.data(), static_cast<std::size_t>(place.w) * 4);
    long wrong = 0;
    for (int y = 0; y < 900; ++y) {
      for (int x = 0; x < 1200; ++x) {
        const bool inside = x >= place.x && x < place.x + place.w && y >= place.y && y < place.y + place.h;
        const std::uint32_t want =
            inside ? scaled[static_cast<std::size_t>(y - place.y) * static_cast<std::size_t>(place.w) +
                            static_cast<std::size_t>(x - place.x)] & 0xFFFFFF
                   : 0;
        wrong += last.shown.pixels[static_cast<std::size_t>(y) * 1200 + static_cast<std::size_t>(x)] != want;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(CountLit(last.shown, place).inside, 100);
  }
}

// No title shows on a screensaver's window: while the run records, "• REC"
// goes in the black bar beside the picture (left of the 960 x 720 picture in
// a 1280 x 720 window), or, where the picture fills the window, over its
// corner for 2 s. The picture beside it stays exactly the frame, and the
// recording has no word of it. (A run that records shows nothing else; one
// that does not, nothing: the other tests.)
TEST_F(WindowIdE2E, ARecordingSaysSoBesideThePictureOrBrieflyInItsCorner) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<std::string> more;
    test::ScreenArea place;
    bool words;
  };
  const Case cases[] = {
      {"a wide window: in the bar", 1280, 720, {"--frames", "45"}, {160, 0, 960, 720}, true},
      {"filled: in the corner, 45 frames unpaced", 1280, 960, {"--frames", "45", "--fps", "0"}, {0, 0, 1280, 960},
       true},
      {"filled: gone after 200 frames, 3.3 s", 1280, 960, {"--frames", "200"}, {0, 0, 1280, 960}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForeignWindow window(c.w, c.h);
    const std::string shot = dir + "/shot.png", gif = dir + "/rec.gif";
    std::vector<std::string> args{"--window-id", std::to_string(window.id()), "--seed", "32",
                                  "--screenshot", shot, "--record", gif};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const auto started = std::chrono::steady_clock::now();
    Demo demo(dir, args);
    ASSERT_EQ(demo.Wait(), 0) << demo.Err();
    const auto took = std::chrono::steady_clock::now() - started;
    const Capture shown = test::CaptureWindow(window.id());
    ASSERT_EQ(shown.width, c.w);
    test::ReadPng png = test::ReadPngFile(shot);
    ASSERT_EQ(png.width, 640);
    const std::vector<std::uint32_t> colours = test::PaletteRgb(png);
    std::vector<std::uint32_t> frame, scaled(static_cast<std::size_t>(c.place.w) * static_cast<std::size_t>(c.place.h));
    for (std::uint8_t index : png.indices) frame.push_back(0xFF000000u | colours[index]);
    SharpScaler scaler;
    scaler.Prepare(640, 480, c.place.w, c.place.h);
    scaler.Scale(frame.data(), scaled.data(), static_cast<std::size_t>(c.place.w) * 4);
    std::vector<std::uint32_t> expected(static_cast<std::size_t>(c.w) * static_cast<std::size_t>(c.h), 0);
    auto paint = [&](const std::vector<std::uint32_t>& pixels, int x0, int y0, int w, int h) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          expected[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(c.w) + static_cast<std::size_t>(x0 + x)] =
              pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] & 0xFFFFFF;
        }
      }
    };
    paint(scaled, c.place.x, c.place.y, c.place.w, c.place.h);
    const std::vector<std::uint32_t> withoutWords = expected;
    const StatusImage rec = DrawStatus({true, false, ""}, c.w, c.h, {c.place.x, c.place.y, c.place.w, c.place.h});
    ASSERT_GT(rec.rect.w, 0);
    if (c.words) paint(rec.pixels, rec.rect.x, rec.rect.y, rec.rect.w, rec.rect.h);
    auto wrong = [&](const std::vector<std::uint32_t>& want) {
      long n = 0;
      for (std::size_t i = 0; i < want.size(); ++i) n += shown.pixels[i] != want[i];
      return n;
    };
    // Words in the corner show for a while only: a run that took longer
    // (a busy machine) may end with them gone, and then shows the picture
    // alone, exactly.
    if (c.words && rec.overPicture && took >= std::chrono::milliseconds(kStatusInCornerNs / 1000000)) {
      EXPECT_TRUE(wrong(expected) == 0 || wrong(withoutWords) == 0)
          << wrong(expected) << " pixels differ with the words, " << wrong(withoutWords) << " without";
    } else {
      EXPECT_EQ(wrong(expected), 0);
    }
    test::ReadGif recording = test::ReadGifFile(gif);
    ASSERT_TRUE(recording.ok);
    std::vector<std::uint32_t> picture;
    for (std::uint8_t index : png.indices) picture.push_back(colours[index]);
    EXPECT_TRUE(recording.frames.back().shown == picture) << "the recording's last frame is not the screenshot";
  }
}

// A window three times the screen's size each way, centred on it (another
// client made it so): the picture fills the part the screen shows (1280 x
// 1024: 1280 x 960 with a bar above and below), and the words are in that
// part's bar, where a person sees them.
TEST_F(WindowIdE2E, ARecordingSaysSoWithinTheScreenOfAWindowLargerThanIt) {
  ForeignWindow window(3840, 3072, -1280, -1024);
  const std::string gif = dir + "/rec.gif";
  Demo demo(dir, {"--window-id", std::to_string(window.id()), "--seed", "32", "--frames", "45", "--record", gif});
  ASSERT_EQ(demo.Wait(kPatienceMs), 0) << demo.Err();
  const Capture screen = test::CaptureWindow(window.root());
  ASSERT_EQ(screen.width, 1280);
  ASSERT_EQ(screen.height, 1024);
  const StatusImage rec = DrawStatus({true, false, ""}, 1280, 1024, {0, 32, 1280, 960});
  ASSERT_GT(rec.rect.w, 0);
  ASSERT_FALSE(rec.overPicture);
  long wrong = 0;
  const auto at = [](int x, int y, int width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
  };
  for (int y = 0; y < rec.rect.h; ++y) {
    for (int x = 0; x < rec.rect.w; ++x) {
      const std::uint32_t want = rec.pixels[at(x, y, rec.rect.w)] & 0xFFFFFF;
      wrong += screen.pixels[at(rec.rect.x + x, rec.rect.y + y, 1280)] != want;
    }
  }
  EXPECT_EQ(wrong, 0) << "the words are not where the screen shows the window";
}

// A preview half the picture's size shows each 2 x 2 block of the frame as
// one of its own colours, lit wherever the block has a lit pixel: single dots
// are kept, not sampled away.
TEST_F(WindowIdE2E, ASmallPreviewKeepsEveryLitBlock) {
  LastFrame last;
  ASSERT_NO_FATAL_FAILURE(ShowLastFrame(320, 240, last));
  long wrong = 0, litBlocks = 0;
  for (int v = 0; v < 240; ++v) {
    for (int u = 0; u < 320; ++u) {
      std::uint32_t got =
          last.shown.pixels[static_cast<std::size_t>(v) * 320 + static_cast<std::size_t>(u)];
      bool lit = false, among = false;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          std::uint32_t rgb = last.At(2 * u + dx, 2 * v + dy);
          lit = lit || rgb != 0;
          among = among || rgb == got;
        }
      }
      if (lit) ++litBlocks;
      if (!among || (lit && got == 0)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(litBlocks, 100);
}

// SIGTERM, the daemon's way to stop a hack, ends it quietly with status 0;
// a window id that names no window is a clear one-line failure.
TEST_F(WindowIdE2E, TerminationIsQuietAndAMissingWindowIsNamed) {
  {
    ForeignWindow preview(320, 240);
    Demo demo(dir, {"--window-id", std::to_string(preview.id())});
    // In the animation: the demo has painted its window.
    EXPECT_TRUE(test::WaitFor([&] { return NoGrey(test::CaptureWindow(preview.id())); }, kPatience)) << demo.Err();
    demo.Signal(SIGTERM);
    EXPECT_EQ(demo.Wait(kPatienceMs), 0) << demo.Err();
    EXPECT_EQ(demo.Out(), "");
    EXPECT_EQ(demo.Err(), "");
  }
  Demo demo(dir, {"--window-id", "0x1fffffff"});
  EXPECT_EQ(demo.Wait(kPatienceMs), 1);
  EXPECT_NE(demo.Err().find("there is no X window 536870911"), std::string::npos) << demo.Err();
}

// The root window of a screen of 16 bits (5-6-5, as Xvnc often runs) or of
// 30 bits (10-10-10) shows the program's own frame at scale 2, each channel
// within the rounding of the bits the screen keeps, black around it; an
// 8-bit screen has a colour map, no true colour, and the program says so in
// one line.
TEST(ScreenDepths, TrueColourOfAnyDepthShowsTheComputedFrame) {
  if (!OnPath("xwd")) GTEST_SKIP() << "xwd is not installed";
  for (int depth : {16, 30, 8}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    PrivateDesktop desktop(1280, 1024, PrivateDesktop::Access::OwnUser, {.depth = depth});
    if (!desktop.available()) {
      std::cout << "Xvfb does not run at depth " << depth << ": left out\n";
      continue;
    }
    const test::TempDir temp;
    const std::string& dir = temp.path();
    fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
    const std::string shot = dir + "/shot.png";
    Demo demo(dir, {"--root", "--seed", "31", "--frames", "45", "--screenshot", shot});
    const int status = demo.Wait(30000);
    if (depth == 8) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(demo.Err(), "vimba: the window's visual is not true colour\n");
      EXPECT_FALSE(fs::exists(shot));
      continue;
    }
    EXPECT_EQ(status, 0) << demo.Err();
    test::ReadPng png = test::ReadPngFile(shot);
    ASSERT_EQ(png.width, 640);
    const std::vector<std::uint32_t> colours = test::PaletteRgb(png);
    ::Display* server = XOpenDisplay(nullptr);
    ASSERT_NE(server, nullptr);
    const unsigned long root = DefaultRootWindow(server);
    XCloseDisplay(server);
    const Capture shown = test::CaptureWindow(root);
    ASSERT_EQ(shown.width, 1280);
    ASSERT_EQ(shown.height, 1024);
    EXPECT_EQ(shown.channelBits[0] + shown.channelBits[1] + shown.channelBits[2], depth);
    long wrong = 0, lit = 0;
    for (int y = 0; y < 1024; ++y) {
      for (int x = 0; x < 1280; ++x) {
        // The picture 1280 x 960 in the middle, black above and below.
        const bool inside = y >= 32 && y < 992;
        const std::uint32_t want =
            inside ? colours[png.indices[static_cast<std::size_t>((y - 32) / 2) * 640 + static_cast<std::size_t>(x / 2)]]
                   : 0;
        const std::uint32_t got = shown.pixels[static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)];
        for (int c = 0; c < 3; ++c) {
          const int bits = shown.channelBits[c];
          const int rounding = 255 / ((1 << bits) - 1) / 2 + 1;  // half a step of the channel, and the rounding back
          const int shift = 16 - 8 * c;
          const int wanted = static_cast<int>((want >> shift) & 0xFF), gotten = static_cast<int>((got >> shift) & 0xFF);
          // Black stays black exactly.
          wrong += std::abs(wanted - gotten) > rounding || (wanted == 0 && gotten != 0);
        }
        lit += got != 0;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 1000);
  }
}

// Variables set in this process for the programs it starts meanwhile.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> variables) : set_(std::move(variables)) {
    for (const auto& [name, value] : set_) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    for (const auto& [name, value] : set_) unsetenv(name.c_str());
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::vector<std::pair<std::string, std::string>> set_;
};

// A hack that records on a disk that filled during the run ends with status
// 2 and the recording's failure line, as every run whose output failed, even
// when the daemon's SIGTERM ends it quietly: one that comes outside the
// animation, here while the window closes after a first SIGTERM ended the
// animation (the close held by a preloaded XFreeGC until the test says go).
// In a window of its own and on the root window alike; on a disk with room
// the same end is status 0 with a complete recording.
TEST_F(WindowIdE2E, AQuietEndAfterAFailedRecordingIsStatusTwo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  const std::string out = dir + "/o", closing = dir + "/closing", go = dir + "/go";
  fs::create_directory(out);
  // The close may outlast the X watchdog's patience with a signal waiting:
  // the connection is then closed, and the run ends the same way.
  const std::string stalled = "(vimba: the X display ':[0-9]+' stopped answering; its connection was closed\n)?";
  for (bool root : {false, true}) {
    for (bool full : {false, true}) {
      SCOPED_TRACE(std::string(root ? "--root" : "--window-id") + (full ? ", a disk that fills" : ", room"));
      fs::remove(closing);
      fs::remove(go);
      // 96 KB hold the GIF's first frames and fill within a second.
      ASSERT_EQ(mount("tmpfs", out.c_str(), "tmpfs", 0, full ? "size=96k" : "size=64m"), 0) << std::strerror(errno);
      struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
      } unmount{out};
      ForeignWindow preview(320, 240);
      ::Display* x = XOpenDisplay(nullptr);
      ASSERT_NE(x, nullptr);
      const unsigned long shown = root ? DefaultRootWindow(x) : preview.id();
      XCloseDisplay(x);
      std::vector<std::string> args{"--seed", "3", "--record", "o/r.gif"};
      if (root) {
        args.insert(args.begin(), "--root");
      } else {
        args.insert(args.begin(), {"--window-id", std::to_string(shown)});
      }
      std::unique_ptr<Demo> demo;
      {
        // The sanitizers' run-time must otherwise come first in the program.
        ScopedEnvironment held({{"LD_PRELOAD", VIMBA_SLOW_CLOSE},
                                {"VIMBA_SLOW_CLOSE_DIR", dir},
                                {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
        demo = std::make_unique<Demo>(dir, args);
      }
      // The animation shows (lit pixels, neither black nor the preview's
      // grey), and on the small disk the recording has failed.
      ASSERT_TRUE(test::WaitFor(
          [&] {
            const Capture c = test::CaptureWindow(shown);
            return std::count_if(c.pixels.begin(), c.pixels.end(),
                                 [](std::uint32_t p) { return p != 0 && p != kForeignGrey; }) > 100;
          },
          std::chrono::seconds(30)))
          << demo->Err();
      if (full) {
        ASSERT_TRUE(test::WaitFor([&] { return demo->Err().find("recording failed") != std::string::npos; },
                                  std::chrono::seconds(30)))
            << demo->Err();
      }
      demo->Signal(SIGTERM);  // ends the animation
      ASSERT_TRUE(test::WaitFor([&] { return fs::exists(closing); }, std::chrono::seconds(30))) << demo->Err();
      demo->Signal(SIGTERM);  // outside it: the quiet end
      std::ofstream(go) << "";
      const int status = demo->Wait(30000);
      EXPECT_EQ(demo->Out(), "");
      if (full) {
        EXPECT_EQ(status, 2) << demo->Err();
        EXPECT_TRUE(std::regex_match(
            demo->Err(),
            std::regex("vimba: 'o/r\\.gif': recording failed: No space left on device; no file was made\n" + stalled)))
            << demo->Err();
        EXPECT_FALSE(fs::exists(out + "/r.gif"));
      } else {
        EXPECT_EQ(status, 0) << demo->Err();
        EXPECT_TRUE(std::regex_match(
            demo->Err(), std::regex(stalled + "vimba: recorded [0-9]+ frames to 'o/r\\.gif' \\([0-9]+ KB\\)\n")))
            << demo->Err();
        test::ReadGif gif = test::ReadGifFile(out + "/r.gif");
        EXPECT_TRUE(gif.ok) << "not a complete GIF";
        EXPECT_GT(gif.frames.size(), 0u);
      }
    }
  }
}

// Processes running the program at `path` (as /proc shows their executable).
int ProcessesRunning(const std::string& path) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    if (!error && exe == path) ++count;
  }
  return count;
}

// The hacks of the "programs" list of a preferences file, as the daemon
// lists them (its settings dialog offers the same list).
std::vector<ScreenHack> ListedHacks(const std::string& text) {
  std::vector<ScreenHack> hacks;
  for (const PrefsEntry& entry : ReadPrefsEntries(text)) {
    if (entry.key == "programs") hacks = ReadHacks(entry.value);
  }
  return hacks;
}

// The real XScreenSaver daemon, run as nobody as it insists, after a user
// without a ~/.xscreensaver ran vimba --install-screensaver: the file the
// daemon and its settings dialog read lists "Vimba" at the end of the
// system's list, and asked for that entry, the daemon runs the demo on the
// screen; deactivated, no vimba process is left.
TEST(ScreensaverDaemonE2E, InstalledHackIsListedAndTheDaemonRunsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the daemon as nobody";
  for (const char* tool : {"xscreensaver", "xscreensaver-command", "runuser", "xwd"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  PrivateDesktop desktop(1280, 1024, PrivateDesktop::Access::EveryUser);
  if (!desktop.available()) GTEST_SKIP() << "Xvfb is not installed";

  // The program and its driver file beside it where nobody can reach them,
  // and a home that nobody owns (the daemon keeps state there). The daemon
  // starts the hack in a folder of its own: the program finds its driver
  // file beside itself.
  const test::TempDir temp;
  const std::string& dir = temp.path();
  std::string home = dir + "/home";
  fs::create_directory(home);
  fs::copy_file(VIMBA_BINARY, dir + "/vimba");
  fs::copy_file(std::string(VIMBA_BUILD_DIR) + "/SVGA256.BGI", dir + "/SVGA256.BGI");
  chmod(dir.c_str(), 0755);
  chmod((dir + "/vimba").c_str(), 0755);
  chmod((dir + "/SVGA256.BGI").c_str(), 0644);
  ASSERT_EQ(chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_TRUE(test::ReachableByNobody(dir + "/vimba"));
  // The program is found by its name, as the installed one is.
  const std::string path = "PATH=" + dir + ":/usr/bin:/bin";

  // The user adds the demo, twice.
  const std::vector<std::string> install = {"runuser", "-u", "nobody", "--", "env", "HOME=" + home,
                                            path, "vimba", "--install-screensaver"};
  test::ToolResult first = test::RunTool(install);
  ASSERT_EQ(first.status, 0) << first.out;
  const std::string prefs = home + "/.xscreensaver";
  const std::string made = test::ReadWholeFile(prefs);
  test::ToolResult again = test::RunTool(install);
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("already lists Vimba"), std::string::npos) << again.out;
  EXPECT_EQ(test::ReadWholeFile(prefs), made);

  // "Vimba" at the end of the system's list. Where the package is installed
  // on this machine, the daemon would find that one by the name vimba: the
  // copy is then added by its full path.
  std::vector<ScreenHack> hacks = ListedHacks(made);
  ASSERT_FALSE(hacks.empty()) << made;
  EXPECT_EQ(HackName(hacks.back()), "Vimba");
  const bool packageInstalled = fs::exists("/usr/libexec/xscreensaver/vimba");
  EXPECT_EQ(hacks.back().command, packageInstalled ? dir + "/vimba --root" : "vimba --root");
  const std::string systemDefaults = test::ReadWholeFile("/etc/X11/app-defaults/XScreenSaver");
  if (!systemDefaults.empty()) {
    EXPECT_NE(first.out.find("from '/etc/X11/app-defaults/XScreenSaver'"), std::string::npos)
        << first.out;
    std::vector<ScreenHack> system;
    for (const PrefsEntry& entry : ReadPrefsEntries(systemDefaults)) {
      if (entry.key == "*programs") system = ReadHacks(entry.value);
    }
    ASSERT_EQ(hacks.size(), system.size() + 1);
    for (std::size_t i = 0; i < system.size(); ++i) {
      EXPECT_EQ(hacks[i].command, system[i].command);
      EXPECT_EQ(hacks[i].enabled, system[i].enabled);
    }
  }
  // No fading, locking or splash screen, to look at the screen at once.
  {
    std::ofstream quiet(prefs, std::ios::app);
    quiet << "lock: False\nsplash: False\nfade: False\nunfade: False\ntimeout: 1:00:00\n";
  }

  // The daemon and its hack run in the folder of its log, as they would in
  // the user's home: nobody may enter it, and it holds no driver file.
  const test::TempDir logTemp;
  const std::string& log = logTemp.path();
  chmod(log.c_str(), 0755);
  {
    Demo daemon(log, {"-u", "nobody", "--", "env", "HOME=" + home, "DISPLAY=" + desktop.display(),
                      path, "xscreensaver", "-no-splash"},
                "/usr/sbin/runuser");
    ASSERT_TRUE(test::WaitFor([] {
      return test::RunTool({"xscreensaver-command", "-version"}).status == 0;
    })) << "the daemon did not answer";
    // The daemon's entries count from 1.
    ASSERT_EQ(test::RunTool({"xscreensaver-command", "-select", std::to_string(hacks.size())}).status,
              0);
    ASSERT_TRUE(test::WaitFor([&] { return ProcessesRunning(dir + "/vimba") == 1; }))
        << "the daemon started no vimba: " << daemon.Err();

    // 1280 x 1024 holds the picture at scale 2: 1280 x 960, 32 rows of black
    // above and below. Looked at once the demo shows there.
    ::Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    unsigned long root = DefaultRootWindow(x);
    XCloseDisplay(x);
    Capture screen;
    test::WaitFor(
        [&] {
          screen = test::CaptureWindow(root);
          const LitCount lit = CountLit(screen, {0, 32, 1280, 960});
          return lit.inside > 500 && lit.outside == 0;
        },
        kPatience);
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 1024);
    LitCount n = CountLit(screen, {0, 32, 1280, 960});
    EXPECT_GT(n.inside, 500);
    EXPECT_EQ(n.outside, 0);
    if (const char* keep = std::getenv("VIMBA_KEEP_CAPTURE")) test::SaveCapture(screen, keep);

    ASSERT_EQ(test::RunTool({"xscreensaver-command", "-deactivate"}).status, 0);
    // The daemon stops its hack with SIGTERM; one that outlived it would stay.
    EXPECT_TRUE(test::WaitFor([&] { return ProcessesRunning(dir + "/vimba") == 0; },
                              std::chrono::seconds(10)))
        << "a vimba process is left";
    test::RunTool({"xscreensaver-command", "-exit"});
    daemon.Wait(5000);
  }
}

}  // namespace
}  // namespace vimba
