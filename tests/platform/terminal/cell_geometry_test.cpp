#include "platform/terminal/cell_geometry.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

TEST(CellGeometry, FitsTheScreenAtFourToThreeCentred) {
  struct Case {
    int columns, rows, cellWidth, cellHeight;
    CellGeometry expected;
  };
  const Case cases[] = {
      // Cells twice as high as wide (size in pixels unknown): a dot is square.
      {80, 24, 0, 0, {64, 48, 64, 24, 8, 0}},
      {200, 60, 0, 0, {160, 120, 160, 60, 20, 0}},
      // Narrow and tall: the width limits, the picture sits mid-height.
      {40, 50, 0, 0, {40, 30, 40, 15, 0, 17}},
      // Reported cells of 8 x 16 pixels are the same shape as the default.
      {80, 24, 8, 16, {64, 48, 64, 24, 8, 0}},
      // Square cells of 10 x 10 pixels: dots twice as wide as high.
      {100, 30, 10, 10, {40, 60, 40, 30, 30, 0}},
      // An odd number of dot rows: the last cell row has only its upper half.
      {44, 40, 0, 0, {44, 33, 44, 17, 0, 11}},
      // A huge terminal: never more dots than screen pixels.
      {1000, 400, 0, 0, {640, 480, 640, 240, 180, 80}},
  };
  for (const Case& c : cases) {
    CellGeometry g;
    ASSERT_TRUE(FitToCells(640, 480, c.columns, c.rows, c.cellWidth, c.cellHeight, g))
        << c.columns << " x " << c.rows;
    EXPECT_EQ(g.dotsWide, c.expected.dotsWide) << c.columns << " x " << c.rows;
    EXPECT_EQ(g.dotsHigh, c.expected.dotsHigh) << c.columns << " x " << c.rows;
    EXPECT_EQ(g.columns, c.expected.columns) << c.columns << " x " << c.rows;
    EXPECT_EQ(g.rows, c.expected.rows) << c.columns << " x " << c.rows;
    EXPECT_EQ(g.left, c.expected.left) << c.columns << " x " << c.rows;
    EXPECT_EQ(g.top, c.expected.top) << c.columns << " x " << c.rows;
    EXPECT_LE(g.left + g.columns, c.columns);
    EXPECT_LE(g.top + g.rows, c.rows);
  }
}

// Cells of any shape a terminal may report, in a terminal of any size:
// the picture stays inside the terminal and the screen.
TEST(CellGeometry, ExtremeCellsAndSizesStayInside) {
  struct Case {
    int columns, rows, cellWidth, cellHeight;
  };
  const Case cases[] = {{65535, 65535, 1, 512}, {65535, 65535, 512, 1}, {65535, 40, 1, 512},
                        {40, 65535, 512, 1},   {160, 40, 99999, 1},    {160, 40, 1, 99999}};
  for (const Case& c : cases) {
    CellGeometry g;
    if (!FitToCells(640, 480, c.columns, c.rows, c.cellWidth, c.cellHeight, g)) continue;
    EXPECT_LE(g.dotsWide, 640) << c.columns << " x " << c.rows;
    EXPECT_LE(g.dotsHigh, 480) << c.columns << " x " << c.rows;
    EXPECT_LE(g.left + g.columns, c.columns);
    EXPECT_LE(g.top + g.rows, c.rows);
  }
}

TEST(CellGeometry, RefusesATerminalTooSmallForAPicture) {
  CellGeometry g;
  EXPECT_FALSE(FitToCells(640, 480, 31, 24, 0, 0, g));  // 31 dots wide
  EXPECT_FALSE(FitToCells(640, 480, 80, 11, 0, 0, g));  // 22 dot rows
  EXPECT_FALSE(FitToCells(640, 480, 0, 0, 0, 0, g));    // a size the terminal does not report
  EXPECT_TRUE(FitToCells(640, 480, 32, 12, 0, 0, g));
}

}  // namespace
}  // namespace vimba
