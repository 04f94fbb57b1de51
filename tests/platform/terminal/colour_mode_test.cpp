#include "platform/terminal/colour_mode.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vimba {
namespace {

// The common convention, case by case: COLORTERM first, then what terminfo
// says of TERM.
TEST(ColourMode, ChosenFromColortermAndTerminfo) {
  struct Case {
    const char* colorterm;
    int colours;  // terminfo's `colors` for TERM
    ColourMode want;
    const char* what;
  };
  const Case cases[] = {
      {"truecolor", 256, ColourMode::TrueColour, "xterm-256color with COLORTERM=truecolor"},
      {"24bit", 256, ColourMode::TrueColour, "COLORTERM=24bit"},
      {"truecolor", 8, ColourMode::TrueColour, "COLORTERM wins over a short entry"},
      {"truecolor", kNoTerminfoEntry, ColourMode::TrueColour, "COLORTERM without an entry"},
      {"", 16777216, ColourMode::TrueColour, "xterm-direct"},
      {"", 256, ColourMode::Palette256, "xterm-256color, tmux-256color"},
      {"yes", 256, ColourMode::Palette256, "another COLORTERM value says nothing of 24 bits"},
      {"TRUECOLOR", 256, ColourMode::Palette256, "the value is lower case"},
      {"", kNoTerminfoEntry, ColourMode::Palette256, "an entry this machine lacks"},
      {"", 88, ColourMode::Colours16, "rxvt-88color"},
      {"", 16, ColourMode::Colours16, "xterm-16color"},
      {"", 8, ColourMode::Colours16, "linux, xterm, screen"},
      {"", kNoColours, ColourMode::Colours16, "vt100: no colours at all"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColourMode(c.colorterm, c.colours), c.want) << c.what;
  }
}

// This machine's terminfo database, read as `tput colors` reads it.
TEST(ColourMode, TerminfoEntriesOfThisMachine) {
  EXPECT_EQ(TerminfoColours("linux"), 8);
  EXPECT_EQ(TerminfoColours("xterm-256color"), 256);
  EXPECT_EQ(TerminfoColours("vt100"), kNoColours);
  EXPECT_EQ(TerminfoColours("no-such-terminal-here"), kNoTerminfoEntry);
  EXPECT_EQ(TerminfoColours(""), kNoTerminfoEntry);
  EXPECT_EQ(TerminfoColours(nullptr), kNoTerminfoEntry);
}

// The environment of the process decides, TERM=linux giving 16 colours.
TEST(ColourMode, TheProcessEnvironmentDecides) {
  const char* oldTerm = std::getenv("TERM");
  const char* oldColorterm = std::getenv("COLORTERM");
  std::string savedTerm = oldTerm ? oldTerm : "", savedColorterm = oldColorterm ? oldColorterm : "";
  setenv("TERM", "linux", 1);
  unsetenv("COLORTERM");
  EXPECT_EQ(TerminalColourMode(), ColourMode::Colours16);
  setenv("TERM", "xterm-256color", 1);
  EXPECT_EQ(TerminalColourMode(), ColourMode::Palette256);
  setenv("COLORTERM", "truecolor", 1);
  EXPECT_EQ(TerminalColourMode(), ColourMode::TrueColour);
  if (oldTerm) setenv("TERM", savedTerm.c_str(), 1); else unsetenv("TERM");
  if (oldColorterm) setenv("COLORTERM", savedColorterm.c_str(), 1); else unsetenv("COLORTERM");
}

// The nearest colour of each palette: the cube's levels and the grey ramp
// for 256 colours, the VGA's values for 16.
TEST(ColourMode, NearestPaletteColours) {
  struct Case {
    std::uint32_t rgb;
    std::uint32_t palette256, colours16;
  };
  const Case cases[] = {
      {0x000000, 16, 0},          // black
      {0xFFFFFF, 231, 15},        // white
      {0xFF0000, 196, 1},         // red: the cube's corner; nearer the VGA's red than its light red
      {0xAA0000, 124, 1},         // the VGA's red
      {0x5F87AF, 16 + 36 * 1 + 6 * 2 + 3, 7},  // exactly a cube colour
      {0x808080, 244, 7},         // mid grey: the ramp (128) beats the cube (135)
      {0x0A0A0A, 232, 0},         // near black: the ramp's first step
      {0xA2A2A2, 247, 7},         // the demo's light grey: the ramp's 158
      {0x3C2800, 235, 0},         // dark brown: the ramp's 38 is nearer than the cube's 95,0,0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColourCode(ColourMode::TrueColour, c.rgb), c.rgb);
    EXPECT_EQ(ColourCode(ColourMode::Palette256, c.rgb), c.palette256) << std::hex << c.rgb;
    EXPECT_EQ(ColourCode(ColourMode::Colours16, c.rgb), c.colours16) << std::hex << c.rgb;
  }
  EXPECT_EQ(BlackCode(ColourMode::Palette256), 16u);  // 0..15 are the user's own colours
}

TEST(ColourMode, ParametersOfEachMode) {
  struct Case {
    ColourMode mode;
    bool foreground;
    std::uint32_t code;
    const char* want;
  };
  const Case cases[] = {
      {ColourMode::TrueColour, true, 0xFF8204, "38;2;255;130;4"},
      {ColourMode::TrueColour, false, 0x000000, "48;2;0;0;0"},
      {ColourMode::Palette256, true, 231, "38;5;231"},
      {ColourMode::Palette256, false, 16, "48;5;16"},
      {ColourMode::Colours16, true, 3, "33"},
      {ColourMode::Colours16, true, 12, "94"},
      {ColourMode::Colours16, false, 4, "44"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendColourParameters(c.mode, c.foreground, c.code, out);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
}  // namespace vimba
