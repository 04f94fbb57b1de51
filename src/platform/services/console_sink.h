// Where the text console's output goes: a terminal (ANSI colours, code page
// 437 as UTF-8), plain UTF-8 text for pipes and files, the web page's text
// panel, or a test's capture. The program writes through services/console.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace vimba {

// The console's state, for the platform and tests.
std::uint8_t ConsoleAttribute();
int ConsoleColumn();  // 0-based
int ConsoleRow();     // 0-based
int ConsoleWidth();
int ConsoleHeight();

// One character position of the text screen, as the PC's text mode holds it:
// a code page 437 character and its attribute.
struct ConsoleCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  bool operator==(const ConsoleCell&) const = default;
};

// The console's text screen: ConsoleWidth() x ConsoleHeight() cells, row by
// row, kept as the writes place, clear and scroll them whatever the sink is.
// A display that is itself the text screen (the window after the animation)
// shows these cells.
const ConsoleCell* ConsoleCells();

// Where console output goes.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  // Characters of code page 437 in the given attribute, none of them a control.
  virtual void Text(std::string_view cp437, std::uint8_t attribute) = 0;
  virtual void CarriageReturn() = 0;
  virtual void LineFeed(std::uint8_t attribute) = 0;
  virtual void Clear(std::uint8_t attribute) = 0;
  virtual void Flush() = 0;
};

// Chooses the sink for standard output (a terminal, or plain text for pipes,
// files and when NO_COLOR is set) and the geometry (the terminal's size, or
// 80 x 25).
void InitConsole();

// Replaces the sink and geometry (for tests and other front ends). The cursor
// goes to the top-left corner; the attribute is 7 (light grey on black); the
// screen is blank.
void UseConsoleSink(ConsoleSink* sink, int width, int height);

// A display that becomes the text screen when graphics close (the window's
// 80 x 25 text mode) says so when it opens: the console's screen is then
// `width` x `height` cells (at most kMaxConsoleSide each), blank, the cursor
// in the top-left corner, with the sink and attribute kept; and a terminal
// on standard output is not that screen: it keeps what it shows (a clear of
// the console clears nothing there), and the console's text follows it as
// lines.
void ShowConsoleElsewhere(int width, int height);
constexpr int kMaxConsoleSide = 1000;

// Writes a line end to the sink if the cursor is not at the start of a line,
// so that text written around the console starts on a fresh line.
void ConsoleEnsureLineStart();

}  // namespace vimba
