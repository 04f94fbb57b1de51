#include "platform/services/console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process/exit_hooks.h"
#include "platform/process/interrupts.h"
#include "platform/services/code_page.h"
#include "platform/services/console_sink.h"
#include "platform/services/text_escapes.h"

namespace vimba {

namespace {

// PC text colour number (0..7) to ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void WriteAll(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// A terminal: attributes become SGR sequences, characters UTF-8. Only the
// text's own cells carry its colours: what is erased or scrolled in is in
// the terminal's own colours, so a light terminal stays light around the
// text (terminals fill erased cells with the background colour selected).
class TerminalSink final : public ConsoleSink {
 public:
  void Text(std::string_view cp437, std::uint8_t attribute) override {
    std::string out;
    Select(attribute, out);
    for (char c : cp437) AppendCp437AsUtf8(static_cast<std::uint8_t>(c), out);
    WriteAll(out);
  }
  void CarriageReturn() override { WriteAll("\r"); }
  void LineFeed(std::uint8_t) override {
    Reset();
    WriteAll("\n");
  }
  // Where the console's screen is shown elsewhere (the window's text mode),
  // the terminal keeps what it shows, and the text follows it.
  void Clear(std::uint8_t) override {
    std::string out(kDefaultColours);
    if (!keepScreen_) {
      out += kClearScreen;
      out += kCursorHome;
    }
    current_ = -1;
    WriteAll(out);
  }
  // Every write ends in the terminal's own colours (SGR 0): whatever is
  // written next, by the console or not (the seed line, an error), shows as
  // the terminal's user set it, not grey on black or red.
  void Flush() override {
    Reset();
    FlushStandardOutput();
  }

  void Reset() {
    if (current_ == -1) return;
    WriteAll(kDefaultColours);
    current_ = -1;
  }

  void KeepScreen() { keepScreen_ = true; }

 private:
  void Select(std::uint8_t attribute, std::string& out) {
    if (attribute == current_) return;
    current_ = attribute;
    int fg = attribute & 0x0F;
    int bg = (attribute >> 4) & 0x07;
    char buf[32];
    std::snprintf(buf, sizeof buf, "\x1b[0;%d;%d%sm", (fg < 8 ? 30 : 90) + kAnsiColour[fg & 7],
                  40 + kAnsiColour[bg], (attribute & 0x80) ? ";5" : "");
    out += buf;
  }
  int current_ = -1;
  bool keepScreen_ = false;
};

// Pipes and files: the same text as UTF-8, without escape sequences.
class PlainSink final : public ConsoleSink {
 public:
  void Text(std::string_view cp437, std::uint8_t) override {
    std::string out;
    for (char c : cp437) AppendCp437AsUtf8(static_cast<std::uint8_t>(c), out);
    WriteAll(out);
  }
  void CarriageReturn() override {}
  void LineFeed(std::uint8_t) override { WriteAll("\n"); }
  void Clear(std::uint8_t) override {}
  void Flush() override { FlushStandardOutput(); }
};

TerminalSink terminalSink;
PlainSink plainSink;
ConsoleSink* sink = &plainSink;
std::uint8_t attribute = 0x07;
int column = 0, row = 0;
int width = 80, height = 25;
std::vector<ConsoleCell> cells(static_cast<std::size_t>(width) * height);
bool terminalUsed = false;

ConsoleCell* RowCells(int r) { return cells.data() + static_cast<std::size_t>(r) * width; }

void Geometry(int newWidth, int newHeight) {
  width = std::clamp(newWidth, 1, kMaxConsoleSide);
  height = std::clamp(newHeight, 1, kMaxConsoleSide);
  cells.assign(static_cast<std::size_t>(width) * height, ConsoleCell{});
  column = row = 0;
}

// A move below the last line scrolls the screen up; the new bottom line is
// blank in the current attribute.
void LineFeed() {
  sink->LineFeed(attribute);
  if (row < height - 1) {
    ++row;
    return;
  }
  std::copy(RowCells(1), RowCells(height), RowCells(0));
  std::fill(RowCells(height - 1), RowCells(height), ConsoleCell{' ', attribute});
}

void NewLine() {
  sink->CarriageReturn();
  column = 0;
  LineFeed();
}

void Put(std::string_view cp437) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    auto c = static_cast<std::uint8_t>(cp437[i]);
    bool control = c == '\r' || c == '\n' || c == 7 || c == 8;
    if (!control) {
      RowCells(row)[column] = {c, attribute};
      if (++column < width) continue;
      sink->Text(cp437.substr(start, i + 1 - start), attribute);
      start = i + 1;
      NewLine();  // the cursor wraps after the last column
      continue;
    }
    sink->Text(cp437.substr(start, i - start), attribute);
    start = i + 1;
    if (c == '\r') {
      sink->CarriageReturn();
      column = 0;
    } else if (c == '\n') {
      LineFeed();
    } else if (c == 8 && column > 0) {
      --column;
      sink->Text("\b", attribute);
    }
  }
  if (start < cp437.size()) sink->Text(cp437.substr(start), attribute);
}

void AfterWrite() {
  sink->Flush();
  ActOnInterrupts();
}

void ResetTerminalColours() {
  if (!terminalUsed) return;
  terminalSink.Reset();
  FlushStandardOutput();
}

// NO_COLOR set to anything but "" asks for text without colours
// (https://no-color.org).
bool ColoursRefused() {
  const char* noColor = std::getenv("NO_COLOR");
  return noColor && *noColor;
}

}  // namespace

void InitConsole() {
  terminalSink = TerminalSink();
  sink = &plainSink;
  if (!isatty(STDOUT_FILENO)) return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    Geometry(size.ws_col, size.ws_row);
  }
  if (ColoursRefused()) return;
  sink = &terminalSink;
  if (!terminalUsed) AddExitHook(ResetTerminalColours);
  terminalUsed = true;
}

void UseConsoleSink(ConsoleSink* newSink, int newWidth, int newHeight) {
  sink = newSink;
  Geometry(newWidth, newHeight);
  attribute = 0x07;
}

void ShowConsoleElsewhere(int newWidth, int newHeight) {
  terminalSink.KeepScreen();
  Geometry(newWidth, newHeight);
}

void SetForeground(int colour) {
  std::uint8_t fg = static_cast<std::uint8_t>(colour & 0x0F);
  std::uint8_t blink = colour >= 16 ? 0x80 : 0;
  attribute = static_cast<std::uint8_t>((attribute & 0x70) | fg | blink);
}

void SetBackground(int colour) {
  attribute = static_cast<std::uint8_t>((attribute & 0x8F) | ((colour & 0x07) << 4));
}

void ClearConsole() {
  sink->Clear(attribute);
  std::fill(cells.begin(), cells.end(), ConsoleCell{' ', attribute});
  column = row = 0;
  AfterWrite();
}

void ConsoleWrite(std::string_view cp437) {
  Put(cp437);
  AfterWrite();
}

void ConsoleWrite(char c) { ConsoleWrite(std::string_view(&c, 1)); }

void ConsoleWriteLine(std::string_view cp437) {
  Put(cp437);
  NewLine();
  AfterWrite();
}

void ConsoleEnsureLineStart() {
  if (column != 0) {
    NewLine();
    sink->Flush();
  }
}

std::uint8_t ConsoleAttribute() { return attribute; }
int ConsoleColumn() { return column; }
int ConsoleRow() { return row; }
int ConsoleWidth() { return width; }
int ConsoleHeight() { return height; }
const ConsoleCell* ConsoleCells() { return cells.data(); }

}  // namespace vimba
