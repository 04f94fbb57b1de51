#include "platform/services/console.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vimba
