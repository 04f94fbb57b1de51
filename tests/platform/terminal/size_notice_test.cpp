#include "platform/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vimba {
namespace {

// The text a terminal of `columns` x `rows` shows after the bytes: every
// cursor placement and the text after it.
std::vector<std::string> Screen(const std::string& bytes, int columns, int rows) {
  std::vector<std::string> screen(static_cast<std::size_t>(rows), std::string(static_cast<std::size_t>(columns), ' '));
  EXPECT_EQ(bytes.rfind("\x1b[0m\x1b[2J", 0), 0u) << "clears in the terminal's own colours first";
  std::regex move("\x1b\\[(\\d+);(\\d+)H([^\x1b]*)");
  for (std::sregex_iterator it(bytes.begin(), bytes.end(), move), end; it != end; ++it) {
    int row = std::stoi((*it)[1]) - 1, column = std::stoi((*it)[2]) - 1;
    std::string text = (*it)[3];
    EXPECT_TRUE(row >= 0 && row < rows && column >= 0 && column + static_cast<int>(text.size()) <= columns)
        << "outside the terminal: " << row << "," << column << " " << text;
    if (row < 0 || row >= rows || column < 0 || column + static_cast<int>(text.size()) > columns) continue;
    screen[static_cast<std::size_t>(row)].replace(static_cast<std::size_t>(column), text.size(), text);
  }
  return screen;
}

TEST(SizeNotice, SaysTheSizeAndTheMinimum) {
  EXPECT_EQ(TooSmallText(20, 8), "the terminal (20 x 8 cells) is too small for the picture; it needs at least 32 x 12 cells");
}

// Wrapped between words, each line centred, the block of lines centred.
TEST(SizeNotice, CentredAndWrappedBetweenWords) {
  std::string out;
  AppendCentredText("the terminal is far too small", 12, 6, out);
  std::vector<std::string> screen = Screen(out, 12, 6);
  EXPECT_EQ(screen, (std::vector<std::string>{"            ",
                                              "the terminal",
                                              " is far too ",
                                              "   small    ",
                                              "            ",
                                              "            "}));
  out.clear();
  AppendCentredText("ab", 80, 24, out);
  EXPECT_EQ(Screen(out, 80, 24)[11].find("ab"), 39u);
}

// However small: long words are cut, lines that do not fit are left out,
// nothing is written outside.
TEST(SizeNotice, TinyTerminalsGetWhatFits) {
  for (auto [columns, rows] : {std::pair{1, 1}, {5, 2}, {31, 11}, {3, 40}}) {
    std::string out;
    AppendCentredText(TooSmallText(columns, rows), columns, rows, out);
    std::vector<std::string> screen = Screen(out, columns, rows);
    std::string all;
    for (const std::string& line : screen) all += line;
    EXPECT_NE(all.find_first_not_of(' '), std::string::npos) << columns << " x " << rows;
  }
  std::string out;
  AppendCentredText("anything", 0, 0, out);
  EXPECT_EQ(out, "\x1b[0m\x1b[2J");
}

}  // namespace
}  // namespace vimba
