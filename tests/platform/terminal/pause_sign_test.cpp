#include "platform/terminal/pause_sign.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/terminal/cell_geometry.h"

namespace vimba {

// Shown in a failed comparison.
void PrintTo(const SignPlace& p, std::ostream* out) { *out << "{row " << p.row << ", column " << p.column << "}"; }

namespace {

TEST(PauseSign, GoesUnderThePictureElseBesideIt) {
  struct Case {
    const char* what;
    int columns, rows;
    CellBox picture;
    std::optional<SignPlace> expected;
  };
  const Case cases[] = {
      {"a row under the picture: centred under it", 80, 40, {0, 5, 80, 30}, SignPlace{35, 37}},
      {"the row just under it, the last one", 80, 31, {0, 0, 80, 30}, SignPlace{30, 37}},
      {"the full height: the right margin, on the last row", 80, 24, {8, 0, 64, 24}, SignPlace{23, 73}},
      {"a right margin too narrow: the left one", 80, 24, {11, 0, 64, 24}, SignPlace{23, 2}},
      {"both margins too narrow", 74, 24, {5, 0, 64, 24}, std::nullopt},
      {"the picture fills the terminal", 64, 24, {0, 0, 64, 24}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PlacePauseSign(c.columns, c.rows, c.picture), c.expected) << c.what;
}

// Wherever the blocks' picture goes in a terminal of any size, the sign is
// inside the terminal and outside the picture's cells.
TEST(PauseSign, NeverInThePicturesCells) {
  int placed = 0;
  for (int columns = 32; columns <= 300; columns += 7) {
    for (int rows = 12; rows <= 120; rows += 5) {
      CellGeometry g;
      ASSERT_TRUE(FitToCells(640, 480, columns, rows, 0, 0, g));
      const std::optional<SignPlace> p = PlacePauseSign(columns, rows, {g.left, g.top, g.columns, g.rows});
      if (!p) continue;
      ++placed;
      const int end = p->column + static_cast<int>(kPausedText.size());
      EXPECT_TRUE(p->row >= 0 && p->row < rows && p->column >= 0 && end <= columns) << columns << " x " << rows;
      const bool inRows = p->row >= g.top && p->row < g.top + g.rows;
      const bool inColumns = p->column < g.left + g.columns && end > g.left;
      EXPECT_FALSE(inRows && inColumns) << "inside the picture in " << columns << " x " << rows;
    }
  }
  EXPECT_GT(placed, 500);
}

TEST(PauseSign, IsLightGreyOnBlackAndBlankedTheSameWay) {
  std::string shown, blank;
  AppendPauseSign({23, 73}, ColourMode::Palette256, true, shown);
  AppendPauseSign({23, 73}, ColourMode::Palette256, false, blank);
  EXPECT_EQ(shown, "\x1b[24;74H\x1b[0;38;5;248;48;5;16mpaused");
  EXPECT_EQ(blank, "\x1b[24;74H\x1b[0;48;5;16m      ");
}

}  // namespace
}  // namespace vimba
