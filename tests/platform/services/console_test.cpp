#include "platform/services/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/fixtures.h"
#include "platform/services/console_sink.h"

namespace vimba {
namespace {

class ConsoleTest : public testing::Test {
 protected:
  void SetUp() override { UseConsoleSink(&sink, 80, 25); }
  test::CaptureSink sink;
};

TEST_F(ConsoleTest, AttributeRules) {
  SetForeground(3);
  SetBackground(5);
  EXPECT_EQ(ConsoleAttribute(), 0x53);
  SetBackground(0);
  SetForeground(14);
  EXPECT_EQ(ConsoleAttribute(), 14);
  SetForeground(30);  // 16 and above: colour mod 16, blinking
  EXPECT_EQ(ConsoleAttribute(), 0x8E);
  SetBackground(12);  // mod 8; the blink bit stays
  EXPECT_EQ(ConsoleAttribute(), 0xCE);
  SetForeground(12);  // clears blink, keeps background
  EXPECT_EQ(ConsoleAttribute(), 0x4C);
}

TEST_F(ConsoleTest, WritesCarryTheirAttribute) {
  SetForeground(14);
  ConsoleWrite("ab");
  SetForeground(13);
  ConsoleWrite('c');
  EXPECT_EQ(sink.text, "abc");
  EXPECT_EQ(sink.attributes, (std::vector<std::uint8_t>{14, 14, 13}));
}

TEST_F(ConsoleTest, FullRowWrapsBeforeTheLineEndSoAnEmptyRowFollows) {
  ConsoleWriteLine(std::string(79, 'x'));
  EXPECT_EQ(ConsoleRow(), 1);
  ConsoleWriteLine(std::string(80, 'y'));
  EXPECT_EQ(ConsoleRow(), 3);  // the wrap took one row, the line end another
  EXPECT_EQ(ConsoleColumn(), 0);
  EXPECT_EQ(sink.text, std::string(79, 'x') + "\r\n" + std::string(80, 'y') + "\r\n\r\n");
}

TEST_F(ConsoleTest, ScrollingKeepsTheCursorOnTheLastRow) {
  for (int i = 0; i < 30; ++i) ConsoleWriteLine("line");
  EXPECT_EQ(ConsoleRow(), 24);
  ConsoleWrite("abc");
  EXPECT_EQ(ConsoleColumn(), 3);
}

TEST_F(ConsoleTest, ClearHomesTheCursor) {
  ConsoleWriteLine("abc");
  ConsoleWrite("de");
  ClearConsole();
  EXPECT_EQ(sink.clears, 1);
  EXPECT_EQ(ConsoleRow(), 0);
  EXPECT_EQ(ConsoleColumn(), 0);
}

// The text screen the console keeps, as the PC's text mode would hold it:
// the characters where the writes put them, in their attributes; a clear
// fills it in the current attribute, a scroll moves it up and blanks the new
// bottom row in the current attribute.
TEST_F(ConsoleTest, TheCellsHoldWhatTheWritesPlaced) {
  auto cell = [](int column, int row) { return ConsoleCells()[row * 80 + column]; };
  SetBackground(1);
  SetForeground(14);
  ClearConsole();
  EXPECT_EQ(cell(79, 24), (ConsoleCell{' ', 0x1E}));
  ConsoleWrite("ab");
  SetForeground(12);
  ConsoleWriteLine("c");
  ConsoleWrite(std::string(80, 'x'));  // wraps: the cursor ends on row 2
  EXPECT_EQ(cell(0, 0), (ConsoleCell{'a', 0x1E}));
  EXPECT_EQ(cell(2, 0), (ConsoleCell{'c', 0x1C}));
  EXPECT_EQ(cell(3, 0), (ConsoleCell{' ', 0x1E}));
  EXPECT_EQ(cell(79, 1), (ConsoleCell{'x', 0x1C}));
  EXPECT_EQ(ConsoleRow(), 2);

  SetBackground(4);
  for (int i = 0; i < 23; ++i) ConsoleWriteLine();  // one row past the bottom
  EXPECT_EQ(ConsoleRow(), 24);
  EXPECT_EQ(cell(0, 0), (ConsoleCell{'x', 0x1C})) << "the first row scrolled off";
  EXPECT_EQ(cell(5, 24), (ConsoleCell{' ', 0x4C})) << "the new bottom row";
}

TEST_F(ConsoleTest, ANewGeometryIsABlankScreenWithinBounds) {
  ConsoleWrite("abc");
  ShowConsoleElsewhere(40, 10);
  EXPECT_EQ(ConsoleWidth(), 40);
  EXPECT_EQ(ConsoleColumn(), 0);
  EXPECT_EQ(ConsoleCells()[0], ConsoleCell{});
  ShowConsoleElsewhere(70000, 0);  // a terminal's size is not to be trusted
  EXPECT_EQ(ConsoleWidth(), kMaxConsoleSide);
  EXPECT_EQ(ConsoleHeight(), 1);
}

// Standard output on a terminal (a pseudo-terminal in raw mode, so its
// bytes come as written): the bytes the console sends it.
class ConsoleOnATerminal : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    winsize size{25, 80, 0, 0};
    ioctl(slave, TIOCSWINSZ, &size);
    std::fflush(stdout);
    savedStdout_ = dup(STDOUT_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    const char* noColor = std::getenv("NO_COLOR");
    if (noColor) savedNoColor_ = noColor;
    unsetenv("NO_COLOR");
    InitConsole();
  }
  void TearDown() override {
    std::fflush(stdout);
    if (savedStdout_ >= 0) dup2(savedStdout_, STDOUT_FILENO);
    if (savedStdout_ >= 0) close(savedStdout_);
    if (master_ >= 0) close(master_);
    if (!savedNoColor_.empty()) setenv("NO_COLOR", savedNoColor_.c_str(), 1);
    UseConsoleSink(&sink_, 80, 25);
  }
  // What the terminal got since the last call.
  std::string Written() {
    std::fflush(stdout);
    std::string out;
    char buffer[4096];
    for (pollfd in{master_, POLLIN, 0}; poll(&in, 1, 100) > 0;) {
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  // The start of the credits: a clear in yellow on black, a line, a blank
  // line, a line in light red.
  static void WriteCreditsLike() {
    SetBackground(0);
    SetForeground(14);
    ClearConsole();
    ConsoleWriteLine("VIMBA");
    ConsoleWriteLine();
    SetForeground(12);
    ConsoleWrite("mail");
  }

  int master_ = -1;
  int savedStdout_ = -1;
  std::string savedNoColor_;
  test::CaptureSink sink_;
};

// Clearing the screen paints no cell: the erase is in the terminal's own
// colours (SGR 0 before ED; terminals fill erased cells with the background
// selected), and so is what a line end scrolls in. Only the text carries
// its colours, so a light terminal stays light around it.
TEST_F(ConsoleOnATerminal, OnlyTheTextCarriesItsColours) {
  WriteCreditsLike();
  EXPECT_EQ(Written(),
            "\x1b[0m\x1b[2J\x1b[H"
            "\x1b[0;93;40mVIMBA\r\x1b[0m\n"
            "\r\n"
            "\x1b[0;91;40mmail\x1b[0m");
}

// The window's text mode shows the credits: the terminal the window was
// started from is left as it was, and gets the text as lines after what it
// shows.
TEST_F(ConsoleOnATerminal, ShownElsewhereTheTerminalKeepsItsScreen) {
  ShowConsoleElsewhere(80, 25);
  WriteCreditsLike();
  EXPECT_EQ(Written(),
            "\x1b[0m"
            "\x1b[0;93;40mVIMBA\r\x1b[0m\n"
            "\r\n"
            "\x1b[0;91;40mmail\x1b[0m");
}

}  // namespace
}  // namespace vimba
