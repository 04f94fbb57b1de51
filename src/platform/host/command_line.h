// The command line: what the user chose for this run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/scaling.h"

namespace vimba {

// GivenWindow: an X11 window another program owns (--root, --window-id).
enum class DisplayKind { Auto, None, Window, Terminal, GivenWindow };

// How the terminal display shows the picture.
enum class TerminalPixels { Auto, Kitty, Sixel, Blocks };

struct Options {
  DisplayKind display = DisplayKind::Auto;
  std::optional<std::uint32_t> seed;  // --seed: replaces every clock seed
  std::uint64_t frames = 0;           // --frames: end after this frame; 0: no limit
  std::string screenshot;             // --screenshot: indexed PNG at the end
  int fps = 60;                       // --fps: frames per second of a shown display; 0: unpaced
  bool fullscreen = false;            // --fullscreen: start the window in desktop fullscreen
  int scale = 0;                      // --scale: the window at this multiple of the screen; 0: fitted
  int width = 0, height = 0;          // --geometry: the window's inner size; 0: not chosen
  std::string record;                 // --record: GIF or video of every frame
  TerminalPixels terminalGraphics = TerminalPixels::Auto;  // --terminal-graphics
  std::uint64_t windowId = 0;         // --window-id; 0 with --root: the screensaver's or root window
  Scaling scaling = Scaling::Auto;    // --scaling: the window's and the screensaver's
};

enum class ParseOutcome { Run, Help, Version, Error };

// Parses GNU-style options (--name VALUE or --name=VALUE), and the two
// options a screensaver daemon passes with one dash: -root and -window-id ID.
// On Error, `error` holds a one-line message without the program name.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, Options& out,
                              std::string& error);

std::string UsageText();

// Parses `args`; --help and --version print their text and end the program
// with status 0, a bad command line ends it with one line and status 2.
Options ParseOptionsOrExit(const std::vector<std::string>& args);

// Ends the program with status 2 after "vimba: MESSAGE" and the hint to
// --help on standard error.
[[noreturn]] void UsageError(const std::string& message);

// Text from outside (an argument, a file name) as it appears in a message:
// quoted, with control characters and non-ASCII bytes escaped, so the message
// stays one readable line.
std::string Quoted(std::string_view text);
std::string VersionText();

}  // namespace vimba
