// A private X server (Xvfb) for the window tests, and what a user or a window
// manager does to a window on it: find it, type on it, close it, look at it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vimba::test {

// What the server offers beyond the screen's size: the screen's depth in
// bits (16, 24 or 30), and whether clients may share memory with it
// (MIT-SHM; without it every picture goes through the connection).
struct ServerOffers {
  int depth = 24;
  bool sharedMemory = true;
};

// Starts Xvfb with one screen (1280 x 1024 unless asked otherwise) on a free
// display number and points DISPLAY at it. `available` is false when Xvfb is
// not installed or does not start as asked. Access::EveryUser turns access
// control off (-ac), so that a client run as another user (a screensaver
// daemon run as nobody) can connect.
class PrivateDesktop {
 public:
  enum class Access { OwnUser, EveryUser };
  explicit PrivateDesktop(int width = 1280, int height = 1024, Access access = Access::OwnUser,
                          ServerOffers offers = {});
  ~PrivateDesktop();
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;
  bool available() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

  // Starts openbox on the server and waits until it manages windows; false
  // when openbox is not installed or did not come up.
  bool StartWindowManager();

  // Sends `signal` to the server: SIGKILL or SIGTERM kill it, SIGSTOP stalls
  // it until SIGCONT.
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
};

// A rectangle on the screen.
struct ScreenArea {
  int x = 0, y = 0, w = 0, h = 0;
};

// The window's inner area (without any frame) on the screen.
ScreenArea InnerArea(unsigned long window);

// The window with the frame a window manager drew around it (its
// _NET_FRAME_EXTENTS); the inner area where there is no frame.
ScreenArea OuterArea(unsigned long window);

struct ToolResult {
  int status = -1;
  std::string out;
};

// Runs a command from PATH with standard output captured.
ToolResult RunTool(const std::vector<std::string>& args);

// The visible window whose title starts with `titlePrefix`; 0 after `timeoutMs`.
unsigned long FindWindow(const std::string& titlePrefix, int timeoutMs);

// The window's title.
std::string WindowTitle(unsigned long window);

// Focuses the window and types the keys (xdotool key names, e.g. "alt+F10").
bool SendKeys(unsigned long window, const std::vector<std::string>& keys);

// What a window manager's close button does: WM_DELETE_WINDOW to the window.
bool AskWindowToClose(unsigned long window);

// What the maximise button of the window's title bar does: asks the window
// manager to maximise the window (`on`) or to give it back its size.
bool MaximiseWindow(unsigned long window, bool on);

// A click of the left mouse button in the middle of the window.
bool ClickInWindow(unsigned long window);

// After the animation ends normally the window shows the credits in text
// mode until a key: once the credits are on the run's standard output (as
// `out` reads it), presses a key in the window. False when the credits did
// not come within `timeoutMs`.
bool EndCreditsScreen(unsigned long window, const std::function<std::string()>& out,
                      int timeoutMs = 30000);

// A window's contents as 0xRRGGBB, read with xwd. On a screen of fewer or
// more bits a channel than 8 (depth 16: 5-6-5, depth 30: 10-10-10) each
// channel is scaled to 8 bits, rounded; `channelBits` says how many the
// screen kept.
struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  int channelBits[3] = {8, 8, 8};  // red, green, blue
};
Capture CaptureWindow(unsigned long window);

// The window once it is drawn whole: the same pixels in two looks `gap`
// apart (a held picture does not change once it is drawn), each look as
// `ready` wants it when given; past `limit`, the last look.
Capture SettledCapture(unsigned long window, std::chrono::milliseconds gap, std::chrono::milliseconds limit,
                       const std::function<bool(const Capture&)>& ready = {});

// A capture as a binary PPM, for a person to look at after a failure.
void SaveCapture(const Capture& picture, const std::string& path);

// The icon the window gives the window manager (_NET_WM_ICON), its first
// size, with pixels as 0xAARRGGBB; empty when it has none.
Capture WindowIcon(unsigned long window);

// Parses xwd's output (a ZPixmap of 16, 24 or 32 bits per pixel).
Capture ParseXwd(const std::string& bytes);

}  // namespace vimba::test
