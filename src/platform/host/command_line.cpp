#include "platform/host/command_line.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "platform/services/termination.h"

namespace vimba {

namespace {

// A decimal number in [low, high], digits only.
bool ParseNumber(std::string_view text, std::uint64_t low, std::uint64_t high,
                 std::uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// An X11 window id: decimal, or hexadecimal after 0x, from 1 to 2^32 - 1.
bool ParseWindowIdText(std::string_view text, std::uint64_t& out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty() || text.size() > 10) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= 0xFFFFFFFFu;
}

// The spellings a screensaver daemon uses for its hacks, one dash; every
// other single-dash word stays an error.
std::string_view HackSpelling(std::string_view arg) {
  if (arg == "-root") return "--root";
  if (arg == "-window-id") return "--window-id";
  return arg;
}

// WIDTHxHEIGHT, as X11 programs take --geometry (the position part is
// not taken: the window opens centred).
bool ParseGeometry(std::string_view text, int& width, int& height) {
  std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  std::uint64_t w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x), 160, 16384, w) || !ParseNumber(text.substr(x + 1), 120, 16384, h)) {
    return false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

ParseOutcome ParseCommandLine(const std::vector<std::string>& args, Options& out,
                              std::string& error) {
  Options s;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = HackSpelling(args[i]);
    if (arg == "-h" || arg == "--help") return ParseOutcome::Help;
    if (arg == "--version") return ParseOutcome::Version;
    if (arg.substr(0, 2) != "--" || arg.size() == 2) {
      error = "unexpected argument " + Quoted(arg);
      return ParseOutcome::Error;
    }
    std::string_view name = arg.substr(2);
    std::optional<std::string_view> value;
    if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    auto needValue = [&](std::string_view& v) {
      if (value) {
        v = *value;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option " + Quoted("--" + std::string(name)) + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string_view v;
    std::uint64_t number = 0;
    if (name == "display") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (v == "auto") {
        s.display = DisplayKind::Auto;
      } else if (v == "none") {
        s.display = DisplayKind::None;
      } else if (v == "window") {
        s.display = DisplayKind::Window;
      } else if (v == "terminal") {
        s.display = DisplayKind::Terminal;
      } else {
        error = "unknown display " + Quoted(v) + " (choose auto, window, terminal or none)";
        return ParseOutcome::Error;
      }
    } else if (name == "terminal-graphics") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (v == "auto") {
        s.terminalGraphics = TerminalPixels::Auto;
      } else if (v == "kitty") {
        s.terminalGraphics = TerminalPixels::Kitty;
      } else if (v == "sixel") {
        s.terminalGraphics = TerminalPixels::Sixel;
      } else if (v == "blocks") {
        s.terminalGraphics = TerminalPixels::Blocks;
      } else {
        error = "unknown terminal graphics " + Quoted(v) + " (choose auto, kitty, sixel or blocks)";
        return ParseOutcome::Error;
      }
    } else if (name == "seed") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (!ParseNumber(v, 0, 4294967295u, number)) {
        error = "--seed needs a whole number from 0 to 4294967295, not " + Quoted(v);
        return ParseOutcome::Error;
      }
      s.seed = static_cast<std::uint32_t>(number);
    } else if (name == "frames") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (!ParseNumber(v, 1, 2147483647u, number)) {
        error = "--frames needs a whole number from 1 to 2147483647, not " + Quoted(v);
        return ParseOutcome::Error;
      }
      s.frames = number;
    } else if (name == "fps") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (!ParseNumber(v, 0, 1000, number)) {
        error = "--fps needs a whole number from 0 to 1000, not " + Quoted(v);
        return ParseOutcome::Error;
      }
      s.fps = static_cast<int>(number);
    } else if (name == "fullscreen") {
      if (value) {
        error = "option '--fullscreen' takes no value";
        return ParseOutcome::Error;
      }
      s.fullscreen = true;
    } else if (name == "scale") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (!ParseNumber(v, 1, 16, number)) {
        error = "--scale needs a whole number from 1 to 16, not " + Quoted(v);
        return ParseOutcome::Error;
      }
      s.scale = static_cast<int>(number);
      s.width = s.height = 0;
    } else if (name == "geometry") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (!ParseGeometry(v, s.width, s.height)) {
        error = "--geometry needs WIDTHxHEIGHT in pixels, from 160x120 to 16384x16384, not " + Quoted(v);
        return ParseOutcome::Error;
      }
      s.scale = 0;
    } else if (name == "scaling") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (v == "integer") {
        s.scaling = Scaling::Integer;
      } else if (v == "sharp") {
        s.scaling = Scaling::Sharp;
      } else {
        error = "unknown scaling " + Quoted(v) + " (choose integer or sharp)";
        return ParseOutcome::Error;
      }
    } else if (name == "root") {
      if (value) {
        error = "option '--root' takes no value";
        return ParseOutcome::Error;
      }
      s.display = DisplayKind::GivenWindow;
      s.windowId = 0;
    } else if (name == "window-id") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (!ParseWindowIdText(v, number)) {
        error = "--window-id needs an X window id, decimal or 0x hexadecimal, not " + Quoted(v);
        return ParseOutcome::Error;
      }
      s.display = DisplayKind::GivenWindow;
      s.windowId = number;
    } else if (name == "record") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (v.empty()) {
        error = "--record needs a file name";
        return ParseOutcome::Error;
      }
      s.record = std::string(v);
    } else if (name == "screenshot") {
      if (!needValue(v)) return ParseOutcome::Error;
      if (v.empty()) {
        error = "--screenshot needs a file name";
        return ParseOutcome::Error;
      }
      s.screenshot = std::string(v);
    } else {
      error = "unrecognized option " + Quoted(arg);
      return ParseOutcome::Error;
    }
  }
  out = std::move(s);
  return ParseOutcome::Run;
}

std::string UsageText() {
  return R"(Usage: vimba [OPTION]...
Watch 300 particles follow a chaotic flow through a tumbling 3D view,
640 x 480 with 256 colours, in a window, in the terminal or headless.
Press q or Esc to leave; the credits follow.

Options:
      --display=KIND     where to show the demo:
                           auto      a window on a desktop, else the terminal
                                     (the default)
                           window    a desktop window
                           terminal  the terminal the program runs in
                           none      headless: nothing is shown and nothing
                                     paces; keys are read from standard
                                     input: typed, when it is a terminal;
                                     from a pipe or a file, one byte per key,
                                     an extended key as 0 and its scan code
      --terminal-graphics=KIND
                         how the terminal shows the picture:
                           auto    ask the terminal: the kitty graphics
                                   protocol, else sixel, else blocks (the
                                   default; blocks over tmux and screen)
                           kitty   real pixels, kitty graphics protocol
                           sixel   real pixels, sixel (xterm -ti vt340,
                                   foot, WezTerm, mlterm...)
                           blocks  two dots per character cell, in colour
      --fps=N            frames per second of a shown display (default 60,
                         the refresh of the 640 x 480 VGA mode); 0 runs as
                         fast as the machine computes, as the original did
      --fullscreen       start the window in desktop fullscreen
      --scale=N          open the window at N times 640 x 480 (1 to 16);
                         without it, the largest that fits the desktop
      --geometry=WxH     open the window at W x H pixels (160x120 and up)
      --scaling=KIND     how the window and the screensaver scale the
                         picture up:
                           integer  by the largest whole number that fits,
                                    black around it
                           sharp    to the largest 4:3 area, nearest-
                                    neighbour to the next whole multiple and
                                    down with linear filtering
                         without it: sharp in fullscreen and as a
                         screensaver when whole numbers leave more than a
                         fifth of the height empty, integer elsewhere
      --seed=N           start the random source from N (0..4294967295)
                         instead of the time of day, so that a run can be
                         repeated; every display shows the seed of its run
      --frames=N         end after frame N, as if q had been pressed
      --screenshot=FILE  when the animation ends, save the screen as an
                         indexed PNG (the real colour indices and registers)
      --record=FILE      record every frame, as shown, into FILE:
                           .gif             an animated GIF, each frame with
                                            its own 256 colours; GIF delays
                                            are in hundredths of a second and
                                            at least 2, so a 60 fps run plays
                                            at 50 fps; about 22 MB per minute
                                            of demo
                           .mp4 .mkv .webm  a video made by ffmpeg (which must
                                            be installed), scaled up 2x so
                                            that single pixels stay sharp, at
                                            the run's --fps (60 when
                                            unpaced); an .mp4 is about 24 MB
                                            per minute
                         the file is complete however the run ends, and an
                         existing file is replaced only by a complete one
      --root             run as a screensaver (also -root): draw on the window
                         named by XSCREENSAVER_WINDOW, else on the root
                         window; no keys are read, and SIGTERM ends the run
                         quietly with status 0, without the credits
      --window-id=ID     the same in the X window ID, decimal or 0x hex
                         (also -window-id ID), as a screensaver's settings
                         preview does
  -h, --help             display this help and exit
      --version          output version information and exit

Keys:
  q, Esc, Alt+F10        leave the animation; the credits follow
  Ctrl-C, Ctrl+Pause     the break key: end at once, without the credits
  Pause                  hold the animation until the next key, which is
                         swallowed (p in the terminal, where terminals send
                         nothing for Pause)
  F11, Alt+Enter         the window: fullscreen on and off
  F12                    the window: save the screen as an indexed PNG in the
                         current directory, named by date, time and frame
Closing the window, SIGTERM and SIGHUP end the animation as Esc does. Before
and after the animation SIGTERM and SIGHUP end the program at once, as does
a second one; a screensaver (--root, --window-id) then ends with status 0.

The driver file SVGA256.BGI is read from the current directory, else from
the program's data folder or the folder the program itself is in.

Exit status:
 0    after the credits: q, Esc, Alt+F10, --frames, the window closed, or
      SIGTERM or SIGHUP during the animation; a screensaver's end by SIGTERM
      or SIGHUP, or when its window goes away
 1    graphics could not be opened
 2    a bad command line, an output file that cannot be written, or
      standard output that cannot be written
 200, 203, 204, 205, 207
      a run-time error
 255  the break key
 128+N  killed by signal N: SIGTERM (143) or SIGHUP (129) before or after
      the animation, or a second one during it; any other signal that ends
      a program (SIGQUIT, SIGUSR1, a crash...) after the terminal and the
      recording are put in order
)";
}

std::string VersionText() { return "vimba 1.0.0\n"; }

void UsageError(const std::string& message) {
  std::fprintf(stderr, "vimba: %s\nTry 'vimba --help' for more information.\n", message.c_str());
  ExitProgram(2);
}

Options ParseOptionsOrExit(const std::vector<std::string>& args) {
  Options options;
  std::string error;
  switch (ParseCommandLine(args, options, error)) {
    case ParseOutcome::Help:
      std::fputs(UsageText().c_str(), stdout);
      ExitProgram(0);
    case ParseOutcome::Version:
      std::fputs(VersionText().c_str(), stdout);
      ExitProgram(0);
    case ParseOutcome::Error:
      UsageError(error);
    case ParseOutcome::Run:
      break;
  }
  return options;
}

// An argument as it appears in a message: quoted, with control characters
// and bytes that are not printable ASCII escaped, so the message stays one
// readable line whatever the argument holds.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else if (b == '\n') {
      out += "\\n";
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out + "'";
}


}  // namespace vimba
