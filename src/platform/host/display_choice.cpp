// The displays of a native build: headless, the desktop window, the terminal,
// a window another program owns.
#include "platform/host/display_choice.h"

#include <unistd.h>

#include "platform/headless/headless_display.h"
#include "platform/host/interrupts.h"
#include "platform/services/key_buffer.h"
#include "platform/terminal/terminal_display.h"
#include "platform/window/given_window.h"
#include "platform/window/window_display.h"

namespace vimba {

namespace {

std::unique_ptr<Display> Window(const Options& options, std::string& reason) {
  std::unique_ptr<Display> window = MakeWindowDisplay({options.fps, options.fullscreen}, reason);
  // A window's close button asks to quit; SIGTERM and SIGHUP ask the same.
  if (window) SetClosingEndsAnimation(PushQuitKey);
  return window;
}

// A screensaver's window: SIGTERM, the daemon's way to stop its hack, ends
// the animation as the window's disappearance does.
std::unique_ptr<Display> GivenWindow(const Options& options, std::string& reason) {
  std::unique_ptr<Display> window = MakeGivenWindow(options.windowId, options.fps, reason);
  if (window) SetClosingEndsAnimation(PushQuitKey);
  return window;
}

}  // namespace

DisplayFactory MakeDisplayFactory(const Options& options) {
  return [options](std::string& reason) -> std::unique_ptr<Display> {
    switch (options.display) {
      case DisplayKind::None:
        return std::make_unique<HeadlessDisplay>(STDIN_FILENO);
      case DisplayKind::Window:
        return Window(options, reason);
      case DisplayKind::Terminal:
        return MakeTerminalDisplay(options.fps);
      case DisplayKind::GivenWindow:
        return GivenWindow(options, reason);
      case DisplayKind::Auto:
        if (DesktopReachable()) return Window(options, reason);
        if (TerminalUsable()) return MakeTerminalDisplay(options.fps);
        break;
    }
    reason = "no display found: no desktop and no terminal (try --display none for a headless run)";
    return nullptr;
  };
}

}  // namespace vimba
