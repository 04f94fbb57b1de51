#include "platform/present/text_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/present/text_font.h"

namespace vimba {
namespace {

constexpr std::uint32_t kYellow = 0xFFFFFF55u, kBlue = 0xFF0000AAu;

// Two cells of 9 x 16 dots, the cursor on the second.
struct TwoCells {
  ConsoleCell cells[2];
  std::vector<std::uint32_t> dots;
  void Draw(bool cursorShown, bool blinkShown) {
    DrawTextScreen({2, 1, cells, 1, 0}, cursorShown, blinkShown, dots);
  }
  std::uint32_t At(int x, int y) const { return dots[static_cast<std::size_t>(y) * 18 + static_cast<std::size_t>(x)]; }
};

// The 16 text colours are the VGA's: thirds of full brightness, brown's
// green at one third.
TEST(TextRender, TheSixteenColoursAreTheVgas) {
  const std::uint32_t expected[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
                                      0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                      0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(TextColour(c), expected[c]) << c;
}

// The glyphs the credits' logo is drawn with, as code page 437 has them.
TEST(TextRender, TheBlockGlyphsAreWholeAndHalfCells) {
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(kTextFont[219][line], 0xFF) << line;                      // full block
    EXPECT_EQ(kTextFont[220][line], line >= 8 ? 0xFF : 0x00) << line;   // lower half
    EXPECT_EQ(kTextFont[223][line], line < 8 ? 0xFF : 0x00) << line;    // upper half
    EXPECT_EQ(kTextFont[' '][line], 0x00) << line;
  }
}

// Each dot is the glyph's, in the cell's colours; the ninth column is the
// background, except for the line-drawing characters 0xC0..0xDF, where it
// repeats the eighth so that lines join.
TEST(TextRender, DotsFollowTheGlyphAndTheNinthColumnRule) {
  for (std::uint8_t character : {std::uint8_t{'A'}, std::uint8_t{0xC4}, std::uint8_t{0xB3}, std::uint8_t{0xDB}}) {
    TwoCells t{{{character, 0x1E}, {' ', 0x1E}}, {}};
    t.Draw(false, true);
    for (int line = 0; line < 16; ++line) {
      const unsigned bits = kTextFont[character][static_cast<std::size_t>(line)];
      for (int dot = 0; dot < 8; ++dot) {
        EXPECT_EQ(t.At(dot, line), (bits >> (7 - dot)) & 1u ? kYellow : kBlue) << int{character} << " " << dot;
      }
      const bool joins = character >= 0xC0 && character <= 0xDF;
      EXPECT_EQ(t.At(8, line), joins && (bits & 1u) ? kYellow : kBlue) << int{character} << " line " << line;
    }
  }
}

// The cursor is scan lines 13 and 14 of its cell in the cell's text colour,
// while its phase shows it; a blinking character shows its background alone
// in the other phase.
TEST(TextRender, CursorAndBlinkFollowTheirPhases) {
  TwoCells t{{{'A', 0x9E}, {' ', 0x1E}}, {}};
  t.Draw(true, false);
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      EXPECT_EQ(t.At(dot, line), kBlue) << "the blinking A is hidden";
      const bool cursorLine = line == 13 || line == 14;
      EXPECT_EQ(t.At(9 + dot, line), cursorLine && dot < 8 ? kYellow : kBlue) << dot << "," << line;
    }
  }
  t.Draw(false, true);
  int lit = 0;
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      lit += t.At(dot, line) == kYellow;
      EXPECT_EQ(t.At(9 + dot, line), kBlue) << "the cursor is off";
    }
  }
  EXPECT_GT(lit, 0) << "the blinking A shows";
}

}  // namespace
}  // namespace vimba
