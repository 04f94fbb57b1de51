// What the user chose for this run: the options of the command line, as the
// rows of the option table (options/option_table.cpp) store them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/present/scaling.h"
#include "platform/terminal/terminal_graphics.h"

namespace vimba {

// Which display the run shows on: its names are the display table's
// (options/display_table.h), beside the rows that say what each one is.
enum class DisplayKind;

struct Options {
  DisplayKind display{};              // --display, --root, --window-id; 0: auto
  std::optional<std::uint32_t> seed;  // --seed: replaces every clock seed
  std::uint64_t frames = 0;           // --frames: end after this frame; 0: no limit
  std::string screenshot;             // --screenshot: indexed PNG at the end
  int fps = 60;                       // --fps: frames per second of a shown display; 0: unpaced
  bool fullscreen = false;            // --fullscreen: start the window in desktop fullscreen
  int scale = 0;                      // --scale: the window at this multiple of the screen; 0: fitted
  int width = 0, height = 0;          // --geometry: the window's inner size; 0: not chosen
  std::string record;                 // --record: GIF or video of every frame
  TerminalGraphics terminalGraphics = TerminalGraphics::Auto;  // --terminal-graphics
  std::uint64_t windowId = 0;         // --window-id; 0 with --root: the screensaver's or root window
  Scaling scaling = Scaling::Auto;    // --scaling: the window's, the screensaver's, the terminal's pixels
  bool installScreensaver = false;    // --install-screensaver: add it to ~/.xscreensaver, no run
};

}  // namespace vimba
