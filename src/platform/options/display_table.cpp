// The displays, one row each. Adding a display is its folder, its row here
// (and its name in DisplayKind); --display's words and help, the choice of
// display and the way-out test follow from the row, and the unit tests name
// what the manual page and the completions in dist/ then lack.
#include "platform/options/display_table.h"

#include <unistd.h>

#include "platform/headless/headless_display.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/web/web_display.h"
#include "platform/window/given_window.h"
#include "platform/window/window_display.h"

namespace vimba {

namespace {

constexpr std::string_view kNoPage = "no page to draw on (try --display none for a headless run)";

std::unique_ptr<Display> OpenWindow(const Options& o, std::string& reason) {
  return MakeWindowDisplay({o.fps, o.fullscreen, {o.scale, o.width, o.height}, o.scaling}, reason);
}

std::unique_ptr<Display> OpenPage(const Options& o, std::string& reason) {
  if (PageScreenAvailable()) return MakePageDisplay(o.fps, reason);
  reason = kNoPage;
  return nullptr;
}

std::unique_ptr<Display> OpenTerminal(const Options& o, std::string& reason) {
  return MakeTerminalDisplay(o.fps, o.terminalGraphics, o.scaling, reason);
}

// Typed in a terminal, a headless run reads its keys from there.
std::unique_ptr<Display> OpenHeadless(const Options&, std::string&) {
  return std::make_unique<HeadlessDisplay>(STDIN_FILENO,
                                           isatty(STDIN_FILENO) ? MakeTerminalKeys() : nullptr);
}

std::unique_ptr<Display> OpenGivenWindow(const Options& o, std::string& reason) {
  return MakeGivenWindow(o.windowId, o.fps, o.scaling, reason);
}

constexpr DisplayRow kDisplays[] = {
    {.kind = DisplayKind::Auto,
     .word = "auto",
     .help = "a window on a desktop, else the terminal\n"
             "(the default)"},
    // The window shows the seed in its title, and the line keeps it once the
    // window has gone.
    {.kind = DisplayKind::Window,
     .seedLineAtEnd = true,
     .word = "window",
     .help = "a desktop window",
     .open = OpenWindow,
     .inThisBuild = WindowInThisBuild,
     .probe = DesktopReachable},
    // A web page's "window" is its screen, which shows the seed beside it.
    {.kind = DisplayKind::Window,
     .word = "window",
     .open = OpenPage,
     .inThisBuild = PageInThisBuild,
     .probe = PageScreenAvailable,
     .noneFound = kNoPage},
    {.kind = DisplayKind::Terminal,
     .seedLineAtEnd = true,
     .word = "terminal",
     .help = "the terminal the program runs in",
     .open = OpenTerminal,
     .inThisBuild = TerminalInThisBuild,
     .probe = TerminalUsable,
     .noneFound = "no display found: no desktop and no terminal (try --display none for a "
                  "headless run)"},
    {.kind = DisplayKind::None,
     .seedLineAtEnd = true,
     .word = "none",
     .help = "headless: nothing is shown and nothing\n"
             "paces; keys are read from standard\n"
             "input: typed, when it is a terminal;\n"
             "from a pipe or a file, one byte per key,\n"
             "an extended key as 0 and its scan code",
     .open = OpenHeadless},
    // A screensaver's: no seed line, its standard error is the daemon's log.
    {.kind = DisplayKind::GivenWindow,
     .open = OpenGivenWindow,
     .inThisBuild = GivenWindowInThisBuild},
};

}  // namespace

std::span<const DisplayRow> DisplayTable() {
  return kDisplays;
}

bool InThisBuild(const DisplayRow& row) {
  return row.inThisBuild == nullptr || row.inThisBuild();
}

}  // namespace vimba
