// The colours a terminal can show, and how a picture's colours are sent to it.
//
// Terminals differ in what a colour escape sequence may name: any 24-bit
// colour (SGR 38;2;R;G;B), one of the 256 colours of the xterm palette
// (SGR 38;5;N), or one of the 16 ANSI colours (SGR 30-37 and 90-97 for the
// foreground, 40-47 for the background). The common convention decides:
// COLORTERM says when 24-bit colour works; otherwise the terminfo entry of
// TERM says how many colours there are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vimba {

enum class ColourMode { TrueColour, Palette256, Colours16 };

// What terminfo says of TERM's colours (the number `tput colors` prints).
inline constexpr int kNoTerminfoEntry = -2;  // no entry for TERM
inline constexpr int kNoColours = -1;        // an entry without colours

// The mode for a terminal whose COLORTERM is `colorterm` ("" when unset)
// and whose terminfo entry has `terminfoColours` colours:
// - 24-bit when COLORTERM is "truecolor" or "24bit", or the entry is a
//   direct-colour one (2^24 colours, as xterm-direct);
// - 256 colours when the entry has at least 256, or there is no entry (a
//   terminal whose entry this machine lacks is most likely a modern one);
// - 16 colours otherwise: entries with 8, 16 or 88 colours (the Linux
//   console, plain xterm, screen), and entries that claim no colour at all,
//   since the demo is nothing without colour.
ColourMode ChooseColourMode(std::string_view colorterm, int terminfoColours);

// The mode for this process's terminal: COLORTERM and TERM's terminfo entry.
ColourMode TerminalColourMode();

// The `colors` number of the terminfo entry for `term` (as `tput colors`
// prints it), or kNoTerminfoEntry.
int TerminfoColours(const char* term);

// A colour as the mode names it: 0xRRGGBB itself for 24-bit colour; the
// nearest entry (16..255) of the xterm palette's 6 x 6 x 6 cube and grey
// ramp; the nearest of the 16 ANSI colours (0..15; 8..15 the bright ones)
// with their VGA values.
std::uint32_t ColourCode(ColourMode mode, std::uint32_t rgb);

// The code of black in the mode.
std::uint32_t BlackCode(ColourMode mode);

// Appends the SGR parameters that set the foreground or background to
// `code` ("38;2;R;G;B", "48;5;N", "91", ...). In 16 colours the background
// takes only codes 0..7.
void AppendColourParameters(ColourMode mode, bool foreground, std::uint32_t code, std::string& out);

}  // namespace vimba
