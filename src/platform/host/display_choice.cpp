// The displays of a native build: headless, the desktop window, the terminal,
// a window another program owns.
#include "platform/host/display_choice.h"

#include <unistd.h>

#include "platform/headless/headless_display.h"
#include "platform/host/seed_note.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/window/given_window.h"
#include "platform/window/window_display.h"

namespace vimba {

namespace {

std::unique_ptr<Display> Window(const Options& options, std::string& reason) {
  return MakeWindowDisplay(
      {options.fps, options.fullscreen, {options.scale, options.width, options.height}, options.scaling},
      reason);
}

// The terminal and headless runs write the seed when the program ends; the
// window has it in its title.
std::unique_ptr<Display> Terminal(const Options& options) {
  NoteSeedAtExit();
  return MakeTerminalDisplay(options.fps, options.terminalGraphics, options.scaling);
}

// Typed in a terminal, a headless run reads its keys from there.
std::unique_ptr<Display> Headless() {
  NoteSeedAtExit();
  return std::make_unique<HeadlessDisplay>(STDIN_FILENO,
                                           isatty(STDIN_FILENO) ? MakeTerminalKeys() : nullptr);
}

}  // namespace

DisplayFactory MakeDisplayFactory(const Options& options) {
  return [options](std::string& reason) -> std::unique_ptr<Display> {
    switch (options.display) {
      case DisplayKind::None:
        return Headless();
      case DisplayKind::Window:
        return Window(options, reason);
      case DisplayKind::Terminal:
        return Terminal(options);
      case DisplayKind::GivenWindow:
        // A screensaver's: no seed line, its standard error is the daemon's log.
        return MakeGivenWindow(options.windowId, options.fps, options.scaling, reason);
      case DisplayKind::Auto:
        if (DesktopReachable()) return Window(options, reason);
        if (TerminalUsable()) return Terminal(options);
        break;
    }
    reason = "no display found: no desktop and no terminal (try --display none for a headless run)";
    return nullptr;
  };
}

}  // namespace vimba
