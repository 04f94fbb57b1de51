// The escape sequences that the console writes to a terminal and the
// terminal display writes too, each said once here (terminal/escapes.h
// offers them to the terminal display with its own).
#pragma once

#include <string_view>

namespace vimba {

// The terminal's own colours and no attributes (SGR 0): what the user set
// for the terminal, a light background as much as a dark one.
inline constexpr std::string_view kDefaultColours = "\x1b[0m";

// Clears the whole screen in the current background colour (ED 2): after
// kDefaultColours, in the terminal's own.
inline constexpr std::string_view kClearScreen = "\x1b[2J";

// The cursor to the top-left corner (CUP with no parameters).
inline constexpr std::string_view kCursorHome = "\x1b[H";

}  // namespace vimba
