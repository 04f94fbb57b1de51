// The built program in a real terminal: a pane of a private tmux server.
// What only a terminal has: the automatic choice, a failed open, stop and
// continue, a resize, and the picture's cells. How each way out ends on the
// terminal is its column of the way-out table. Skipped when tmux is not
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <regex>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/cell_geometry.h"
#include "support/png_reader.h"
#include "support/read_watch.h"
#include "support/run_program.h"
#include "support/tmux_pane.h"

namespace vimba {
namespace {

// One cell of the pane as tmux shows it.
struct PaneCell {
  char32_t glyph = ' ';
  long fg = -1, bg = -1;  // 0xRRGGBB, -1 for the terminal's default, below -1 an ANSI colour
};
using PaneGrid = std::vector<std::vector<PaneCell>>;

bool IsBlock(char32_t c) { return c == U'\u2580' || c == U'\u2584' || c == U'\u2588'; }

// A cell shows some 24-bit colour other than black: part of the picture
// (text, the credits too, uses the terminal's palette colours).
bool Lit(const PaneCell& c) {
  bool fgShows = IsBlock(c.glyph) && c.fg > 0;
  bool bgShows = c.glyph != U'\u2588' && c.bg > 0;
  return fgShows || bgShows;
}

void ApplySgr(const std::string& params, PaneCell& pen) {
  std::vector<long> p;
  std::stringstream in(params);
  for (std::string item; std::getline(in, item, ';');) p.push_back(item.empty() ? 0 : std::stol(item));
  if (p.empty()) p.push_back(0);
  for (std::size_t k = 0; k < p.size(); ++k) {
    if (p[k] == 0) {
      pen.fg = pen.bg = -1;
    } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
      (p[k] == 38 ? pen.fg : pen.bg) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
      k += 4;
    } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
      (p[k] == 38 ? pen.fg : pen.bg) = -1;  // palette colours are text, not the picture
      k += 2;
    } else if (p[k] == 39) {
      pen.fg = -1;
    } else if (p[k] == 49) {
      pen.bg = -1;
    } else if ((p[k] >= 30 && p[k] <= 37) || (p[k] >= 90 && p[k] <= 97)) {
      pen.fg = -2 - p[k];  // the ANSI colours are text, not the picture
    } else if ((p[k] >= 40 && p[k] <= 47) || (p[k] >= 100 && p[k] <= 107)) {
      pen.bg = -2 - p[k];
    }
  }
}

// Reads `tmux capture-pane -e` output: text with SGR colour sequences.
PaneGrid ParseCapture(const std::string& text) {
  PaneGrid grid(1);
  PaneCell pen;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = text.find_first_of("ABCDEFGHJKSTfmhlsu", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else if (b == '\n') {
      grid.emplace_back();
      ++i;
    } else {
      int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      char32_t c = length == 1 ? b : (b & (0x3F >> (length - 1)));
      for (int k = 1; k < length && i + k < text.size(); ++k) c = c << 6 | (text[i + k] & 0x3F);
      PaneCell cell = pen;
      cell.glyph = c;
      grid.back().push_back(cell);
      i += static_cast<std::size_t>(length);
    }
  }
  if (grid.back().empty()) grid.pop_back();  // after the last line end
  return grid;
}

int CountLit(const PaneGrid& grid, int fromRow = 0) {
  int n = 0;
  for (std::size_t r = static_cast<std::size_t>(fromRow); r < grid.size(); ++r) {
    for (const PaneCell& c : grid[r]) n += Lit(c);
  }
  return n;
}

using test::ReadWholeFile;
using test::WaitFor;

class TerminalInTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!pane_.available()) GTEST_SKIP() << "tmux is not installed";
    dir_ = pane_.dir();
  }

  std::string Tmux(const std::string& args) { return pane_.Tmux(args); }
  void Start(int columns, int rows, const std::string& args, const std::string& program = VIMBA_BINARY,
             const std::string& errorFile = "") {
    pane_.Start(columns, rows, args, program, "", errorFile);
  }
  PaneGrid Capture() { return ParseCapture(pane_.CaptureWithColours()); }
  std::string CaptureText() { return pane_.CaptureText(); }
  int WaitForExit(std::chrono::milliseconds limit = std::chrono::seconds(15)) { return pane_.WaitForExit(limit); }
  void Signal(const std::string& name) { ASSERT_TRUE(pane_.Signal(name)); }

  testing::AssertionResult WaitForPicture() {
    if (WaitFor([&] { return CountLit(Capture()) >= 20; })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no picture; the pane shows:\n" << CaptureText();
  }

  void ExpectSettingsRestored() {
    std::string before = pane_.SettingsBefore();
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(pane_.SettingsAfter(), before);
  }

  test::TmuxPane pane_;
  std::string dir_;
};

// Without a desktop, the automatic choice is the terminal.
TEST_F(TerminalInTmux, AutomaticChoiceWithoutADesktopIsTheTerminal) {
  Start(80, 24, "--display auto --seed 11");
  ASSERT_TRUE(WaitForPicture());
  Tmux("send-keys -t t q");
  EXPECT_EQ(WaitForExit(), 0);
  // The seed of the run, below the credits, so that it can be repeated.
  std::string screen = CaptureText();
  std::size_t credits = screen.find("Vimba says: Koppiekrauw!");
  EXPECT_NE(credits, std::string::npos) << screen;
  EXPECT_NE(screen.find("\nvimba: seed 11\n", credits), std::string::npos) << screen;
  ExpectSettingsRestored();
}

TEST_F(TerminalInTmux, AFailedOpenSaysWhyAndChangesNothing) {
  struct Case {
    int columns, rows;
    const char* redirect;
    const char* reason;
  };
  for (const Case& c : {Case{20, 8, "", "too small"}, Case{80, 24, "< /dev/null", "standard input is not a terminal"}}) {
    SCOPED_TRACE(c.reason);
    Start(c.columns, c.rows, std::string("--display terminal --seed 1 2> ") + dir_ + "/err " + c.redirect);
    EXPECT_EQ(WaitForExit(), 1);
    EXPECT_NE(ReadWholeFile(dir_ + "/err").find(c.reason), std::string::npos) << ReadWholeFile(dir_ + "/err");
    std::string screen = CaptureText();  // the console wraps at the terminal's width
    std::erase(screen, '\n');
    EXPECT_NE(screen.find("BGI Error: Graphics not initialized (use InitGraph)"), std::string::npos) << screen;
    ExpectSettingsRestored();
  }
}

// The colours the picture is sent in follow the common convention: COLORTERM
// for 24-bit colour, else what terminfo says of TERM. tmux keeps each
// cell's colour as it was sent: 24-bit, a palette number or an ANSI colour.
TEST_F(TerminalInTmux, ThePictureUsesTheColoursTheTerminalHas) {
  struct Case {
    const char* environment;
    const char* used;       // a colour of this kind is in the picture
    const char* forbidden;  // no colour of this kind is
  };
  const Case cases[] = {
      {"COLORTERM=truecolor TERM=xterm-256color", "\\[[0-9;]*[34]8;2;[0-9]+;[0-9]+;[0-9]+", "[34]8;5;"},
      {"COLORTERM=24bit TERM=linux", "\\[[0-9;]*[34]8;2;[0-9]+;[0-9]+;[0-9]+", "[34]8;5;"},
      {"TERM=xterm-256color", "\\[[0-9;]*[34]8;5;[0-9]+", "[34]8;2;"},
      {"TERM=no-such-terminal", "\\[[0-9;]*[34]8;5;[0-9]+", "[34]8;2;"},
      {"TERM=linux", "\\[([0-9;]*;)?(3[0-7]|9[0-7]|4[0-7])[;m]", "[34]8;[25];"},
      {"TERM=xterm", "\\[([0-9;]*;)?(3[0-7]|9[0-7]|4[0-7])[;m]", "[34]8;[25];"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    pane_.environment = c.environment;
    Start(80, 24, "--display terminal --seed 17");
    std::regex used(c.used), forbidden(c.forbidden);
    std::string screen;
    // Enough of the picture: a few dozen cells of comet.
    EXPECT_TRUE(WaitFor([&] {
      screen = pane_.CaptureWithColours();
      auto begin = std::sregex_iterator(screen.begin(), screen.end(), used);
      return std::distance(begin, std::sregex_iterator()) >= 20;
    })) << screen;
    EXPECT_FALSE(std::regex_search(screen, forbidden)) << screen;
    Tmux("send-keys -t t q");
    EXPECT_EQ(WaitForExit(), 0);
    ExpectSettingsRestored();
  }
}

// NO_COLOR asks for text without colours: the credits come as plain text;
// the picture itself is still drawn in colour.
TEST_F(TerminalInTmux, NoColorGivesPlainCredits) {
  for (bool plain : {false, true}) {
    SCOPED_TRACE(plain ? "NO_COLOR=1" : "without NO_COLOR");
    pane_.environment = plain ? "COLORTERM=truecolor NO_COLOR=1" : "COLORTERM=truecolor";
    Start(80, 24, "--display terminal --seed 21");
    ASSERT_TRUE(WaitForPicture());
    Tmux("send-keys -t t q");
    EXPECT_EQ(WaitForExit(), 0);
    std::string screen = pane_.CaptureWithColours();
    EXPECT_NE(screen.find("Koppiekrauw!"), std::string::npos) << screen;
    EXPECT_EQ(std::regex_search(screen, std::regex("\x1b\\[[0-9;]*m")), !plain) << screen;
  }
}

// p holds the animation on its frame until the next key, which is
// swallowed (here a q, so the run goes on until the second q). Meanwhile
// "paused" shows beside the picture (which fills the 24 rows, so in the
// margin to its right, on the last row), never in its cells.
TEST_F(TerminalInTmux, PHoldsTheAnimationUntilTheNextKey) {
  Start(80, 24, "--display terminal --seed 18");
  ASSERT_TRUE(WaitForPicture());
  Tmux("send-keys -t t p");
  std::string held;
  // Once the hold has begun, the picture stays as it is.
  ASSERT_TRUE(WaitFor([&] {
    std::string before = pane_.CaptureWithColours();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    held = pane_.CaptureWithColours();
    return before == held;
  }));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(pane_.CaptureWithColours(), held) << "the picture moved during the hold";
  CellGeometry g;
  ASSERT_TRUE(FitToCells(640, 480, 80, 24, 0, 0, g));
  std::vector<std::string> rows;
  std::istringstream text(CaptureText());
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_GE(rows[23].find("paused"), static_cast<std::size_t>(g.left + g.columns)) << rows[23];
  EXPECT_NE(rows[23].find("paused"), std::string::npos) << CaptureText();
  Tmux("send-keys -t t q");  // ends the hold, swallowed
  EXPECT_TRUE(WaitFor([&] { return pane_.CaptureWithColours() != held; })) << "still held";
  EXPECT_TRUE(WaitFor([&] { return CaptureText().find("paused") == std::string::npos; })) << "still paused";
  EXPECT_EQ(WaitForExit(std::chrono::milliseconds(500)), -1) << "the q that ended the hold was read";
  Tmux("send-keys -t t q");
  EXPECT_EQ(WaitForExit(), 0);
  ExpectSettingsRestored();
}

// Shrunk below 32 x 12 cells, the terminal shows why there is no picture,
// centred, in the words of the start-up; grown again, the picture returns.
TEST_F(TerminalInTmux, TooSmallATerminalSaysSoUntilItGrows) {
  Start(80, 24, "--display terminal --seed 19");
  ASSERT_TRUE(WaitForPicture());
  Tmux("resize-window -t t -x 30 -y 10");
  std::string screen;
  EXPECT_TRUE(WaitFor([&] {
    screen = CaptureText();
    std::string words = std::regex_replace(screen, std::regex("\\s+"), " ");
    return words.find("the terminal (30 x 10 cells) is too small for the picture; it needs at least 32 x 12 cells") !=
           std::string::npos;
  })) << screen;
  EXPECT_EQ(CountLit(Capture()), 0);
  // Centred: the first line of words is not at the top, nor at the left edge.
  std::istringstream lines(screen);
  std::string line;
  int row = 0;
  while (std::getline(lines, line) && line.find_first_not_of(' ') == std::string::npos) ++row;
  EXPECT_GT(row, 0) << screen;
  EXPECT_GT(line.find_first_not_of(' '), 0u) << screen;
  Tmux("resize-window -t t -x 80 -y 24");
  EXPECT_TRUE(WaitForPicture());
  EXPECT_EQ(CaptureText().find("too small"), std::string::npos);
  Tmux("send-keys -t t q");
  EXPECT_EQ(WaitForExit(), 0);
  ExpectSettingsRestored();
}

// Ctrl-C typed in a terminal that echoes it (a headless run leaves the
// terminal as it is): ^C once, from the terminal, and the line end.
TEST_F(TerminalInTmux, CtrlCOnAHeadlessRunShowsCaretCOnce) {
  // Typed once the animation runs: the run, in a folder of its own, has read
  // the driver file there.
  std::ofstream(test::DriverFileIn(dir_), std::ios::binary) << test::GoodDriverBytes();
  test::ReadWatch animating(test::DriverFileIn(dir_));
  pane_.Start(80, 24, "--display none --seed 20", VIMBA_BINARY, dir_, dir_ + "/err");
  ASSERT_TRUE(WaitFor([&] { return animating.Read(); })) << CaptureText();
  Tmux("send-keys -t t C-c");
  EXPECT_EQ(WaitForExit(), 255);
  std::string screen = CaptureText();
  std::size_t carets = 0;
  for (std::size_t at = screen.find("^C"); at != std::string::npos; at = screen.find("^C", at + 2)) ++carets;
  EXPECT_EQ(carets, 1u) << screen;
  EXPECT_EQ(ReadWholeFile(dir_ + "/err"), "vimba: seed 20\n");
  ExpectSettingsRestored();
}

// What the program writes after the credits or after ^C (the seed line) is
// in the terminal's own colours, so a light terminal is not left with light
// red or grey on black: the console ends every write with SGR 0.
TEST_F(TerminalInTmux, LinesAfterTheCreditsOrCaretCAreInTheTerminalsColours) {
  struct Case {
    const char* args;
    const char* keys;  // once the picture shows
    int status;
  };
  for (const Case& c : {Case{"--display none --seed 21 --frames 1 < /dev/null", "", 0},
                        Case{"--display terminal --seed 22", "C-c", 255}}) {
    SCOPED_TRACE(c.args);
    Start(80, 24, c.args);
    if (*c.keys) {
      ASSERT_TRUE(WaitForPicture());
      Tmux(std::string("send-keys -t t ") + c.keys);
    }
    EXPECT_EQ(WaitForExit(), c.status);
    const PaneGrid grid = Capture();
    bool found = false, colouredBefore = false;
    for (const std::vector<PaneCell>& row : grid) {
      std::string text;
      for (const PaneCell& cell : row) text += static_cast<char>(cell.glyph < 0x80 ? cell.glyph : '?');
      if (text.rfind("vimba: seed ", 0) != 0) {
        for (const PaneCell& cell : row) colouredBefore = colouredBefore || cell.fg != -1 || cell.bg != -1;
        continue;
      }
      found = true;
      for (std::size_t i = 0; i < text.find_last_not_of(' ') + 1; ++i) {
        EXPECT_EQ(row[i].fg, -1) << "column " << i << " of " << text;
        EXPECT_EQ(row[i].bg, -1) << "column " << i << " of " << text;
      }
    }
    EXPECT_TRUE(found) << CaptureText();
    EXPECT_TRUE(colouredBefore || c.status != 0) << "the credits were not in colour";
  }
}

TEST_F(TerminalInTmux, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  Start(80, 24, "--display terminal --seed 14");
  ASSERT_TRUE(WaitForPicture());
  std::string tty = Tmux("display -p -t t '#{pane_tty}'");
  tty.pop_back();
  Signal("TSTP");
  EXPECT_TRUE(WaitFor([&] { return CountLit(Capture()) == 0; })) << "the picture stays while stopped";
  std::string stopped;
  FILE* p = popen(("stty -g < " + tty).c_str(), "r");
  ASSERT_NE(p, nullptr);
  char buf[512];
  std::size_t n = std::fread(buf, 1, sizeof buf, p);
  pclose(p);
  stopped.assign(buf, n);
  EXPECT_EQ(stopped, pane_.SettingsBefore()) << "raw mode while stopped";

  Signal("CONT");
  EXPECT_TRUE(WaitForPicture()) << "no picture after continuing";

  // Ctrl-Z stops the whole job; the shell's fg continues it.
  Tmux("send-keys -t t C-z");
  EXPECT_TRUE(WaitFor([&] { return CountLit(Capture()) == 0; })) << "the picture stays after Ctrl-Z";
  Tmux("send-keys -t t fg Enter");
  EXPECT_TRUE(WaitForPicture()) << "no picture after fg";
  Tmux("send-keys -t t q");
  EXPECT_EQ(WaitForExit(), 0);
  ExpectSettingsRestored();
}

TEST_F(TerminalInTmux, APaneResizeKeepsDrawing) {
  Start(80, 24, "--display terminal --seed 15");
  ASSERT_TRUE(WaitForPicture());
  Tmux("resize-window -t t -x 120 -y 40");
  // The picture now reaches below the old 24 rows.
  EXPECT_TRUE(WaitFor([&] { return CountLit(Capture(), 24) > 0; }));
  Tmux("resize-window -t t -x 40 -y 12");
  EXPECT_TRUE(WaitFor([&] {
    PaneGrid g = Capture();
    return CountLit(g) > 0 && g.size() <= 12 && g[0].size() <= 40;
  }));
  Tmux("send-keys -t t q");
  EXPECT_EQ(WaitForExit(), 0);
  ExpectSettingsRestored();
}

// The lit cells of the pane are where the screenshot of the last frame has
// lit pixels. The screenshot comes a frame or two after the capture, so a
// cell may match its neighbour; comet trails are 15 frames long.
TEST_F(TerminalInTmux, LitCellsAreWhereTheParticlesAre) {
  const std::string shot = dir_ + "/shot.png";
  Start(80, 24, "--display terminal --seed 16 --fps 10 --screenshot " + shot);
  ASSERT_TRUE(WaitFor([&] { return CountLit(Capture()) >= 60; }));
  PaneGrid pane = Capture();
  Tmux("send-keys -t t q");
  ASSERT_EQ(WaitForExit(), 0);
  test::ReadPng png = test::ReadPngFile(shot);
  ASSERT_EQ(png.width, 640);

  CellGeometry g;
  ASSERT_TRUE(FitToCells(640, 480, 80, 24, 0, 0, g));
  // Which cells the screenshot lights, by the dots' blocks of pixels.
  std::vector<std::vector<bool>> shotLit(24, std::vector<bool>(80, false));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const png_color& c = png.palette[png.indices[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]];
      if (c.red + c.green + c.blue == 0) continue;
      int column = g.left + x * g.dotsWide / 640;
      int row = g.top + (y * g.dotsHigh / 480) / 2;
      shotLit[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = true;
    }
  }
  auto near = [](const std::vector<std::vector<bool>>& lit, int row, int column) {
    for (int r = row - 1; r <= row + 1; ++r) {
      for (int c = column - 1; c <= column + 1; ++c) {
        if (r >= 0 && r < 24 && c >= 0 && c < 80 && lit[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) return true;
      }
    }
    return false;
  };
  std::vector<std::vector<bool>> paneLit(24, std::vector<bool>(80, false));
  int lit = 0, matched = 0;
  for (std::size_t r = 0; r < pane.size() && r < 24; ++r) {
    for (std::size_t c = 0; c < pane[r].size() && c < 80; ++c) {
      if (!Lit(pane[r][c])) continue;
      paneLit[r][c] = true;
      ++lit;
      matched += near(shotLit, static_cast<int>(r), static_cast<int>(c));
      EXPECT_TRUE(static_cast<int>(c) >= g.left && static_cast<int>(c) < g.left + g.columns)
          << "lit cell outside the picture at column " << c;
    }
  }
  int shotCells = 0, shown = 0;
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 80; ++c) {
      if (!shotLit[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) continue;
      ++shotCells;
      shown += near(paneLit, r, c);
    }
  }
  EXPECT_GE(lit, 60);
  EXPECT_GE(matched * 10, lit * 9) << matched << " of " << lit << " lit cells match the screenshot";
  EXPECT_GE(shown * 10, shotCells * 9) << shown << " of " << shotCells << " particle cells are lit";
}

}  // namespace
}  // namespace vimba
