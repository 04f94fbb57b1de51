// A private X server (Xvfb) for the window tests, and what a user or a window
// manager does to a window on it: find it, type on it, close it, look at it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vimba::test {

// Starts Xvfb with one 1280 x 1024 screen on a free display number and points
// DISPLAY at it. `available` is false when Xvfb is not installed.
class PrivateDesktop {
 public:
  PrivateDesktop();
  ~PrivateDesktop();
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;
  bool available() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct ToolResult {
  int status = -1;
  std::string out;
};

// Runs a command from PATH with standard output captured.
ToolResult RunTool(const std::vector<std::string>& args);

// The visible window whose title starts with `titlePrefix`; 0 after `timeoutMs`.
unsigned long FindWindow(const std::string& titlePrefix, int timeoutMs);

// Focuses the window and types the keys (xdotool key names, e.g. "alt+F10").
bool SendKeys(unsigned long window, const std::vector<std::string>& keys);

// What a window manager's close button does: WM_DELETE_WINDOW to the window.
bool AskWindowToClose(unsigned long window);

// A window's contents as 0xRRGGBB, read with xwd.
struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};
Capture CaptureWindow(unsigned long window);

// The icon the window gives the window manager (_NET_WM_ICON), its first
// size, with pixels as 0xAARRGGBB; empty when it has none.
Capture WindowIcon(unsigned long window);

// Parses xwd's output (a ZPixmap of 24 or 32 bits per pixel).
Capture ParseXwd(const std::string& bytes);

}  // namespace vimba::test
