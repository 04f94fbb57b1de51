#include "main/credits.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/services/console.h"
#include "support/fixtures.h"
#include "platform/services/console_sink.h"

namespace vimba {
namespace {

constexpr std::uint8_t kYellow = 14, kMagenta = 13, kRed = 12;

TEST(Credits, DataHasTheShapeTheScreenNeeds) {
  const CreditsTexts& t = BuiltInCredits();
  const std::size_t lengths[5] = {61, 73, 72, 73, 47};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(t.logo[row].size(), lengths[row]) << "logo row " << row + 1;
    for (char c : t.logo[row]) {
      auto g = static_cast<std::uint8_t>(c);
      EXPECT_TRUE(g == ' ' || g == 220 || g == 219 || g == 223) << "row " << row + 1;
      if (row == 0) {
        EXPECT_TRUE(g == ' ' || g == 220);
      }
    }
  }
  EXPECT_EQ(t.logo[4], std::string(41, ' ') + t.logo[4].substr(41, 3) + "   ");
  EXPECT_EQ(t.notice.size(), 21u);
  EXPECT_EQ(t.notice.back(), '.');
  EXPECT_LE(t.mail.size(), 25u);
  EXPECT_FALSE(t.mail.empty());
}

TEST(Credits, ParserKeepsBlanksBetweenTheBars) {
  CreditsTexts t = ParseCreditsTexts("# comment |x|\nlogo2 |  ab |\nnotice |a|b|\nmail|m@x|\nbogus\n");
  EXPECT_EQ(t.logo[1], "  ab ");
  EXPECT_EQ(t.notice, "a|b");
  EXPECT_EQ(t.mail, "m@x");
  EXPECT_TRUE(t.logo[0].empty());
}

class CreditsScreen : public testing::Test {
 protected:
  void SetUp() override {
    UseConsoleSink(&sink, 80, 25);
    SetForeground(3);  // whatever the animation left behind
    SetBackground(4);
    ConsoleWrite("junk");
    sink = test::CaptureSink{};
    ShowCredits();
    // Split into rows, each with the attributes of its characters.
    std::string row;
    std::vector<std::uint8_t> attrs;
    for (std::size_t i = 0; i < sink.text.size(); ++i) {
      char c = sink.text[i];
      if (c == '\r') continue;
      if (c == '\n') {
        rows.push_back(row);
        rowAttrs.push_back(attrs);
        row.clear();
        attrs.clear();
        continue;
      }
      row += c;
      attrs.push_back(sink.attributes[i]);
    }
    trailing = row;
  }
  std::uint8_t AttrAt(int row, std::size_t column) { return rowAttrs[static_cast<std::size_t>(row)][column]; }

  test::CaptureSink sink;
  std::vector<std::string> rows;
  std::vector<std::vector<std::uint8_t>> rowAttrs;
  std::string trailing;
};

TEST_F(CreditsScreen, NineteenRowsExactlyAsLaidOut) {
  const CreditsTexts& t = BuiltInCredits();
  EXPECT_EQ(sink.clears, 1);
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_TRUE(trailing.empty());
  EXPECT_EQ(ConsoleRow(), 19);  // the cursor rests at the start of row 20
  EXPECT_EQ(ConsoleColumn(), 0);
  const std::vector<std::string> expected = {
      "VIMBA was made by Quelm Wendrak,                the ",
      t.logo[0], t.logo[1], t.logo[2], t.logo[3],
      t.logo[4] + t.notice,
      "", "",
      "For flames, suggestions, congratulations, mail me at: " + t.mail,
      "", "",
      "The Krellwick's ultimate trip through",
      "fractal codespace & chaotic behaviour",
      "will soon appear on CD-ROM!",
      "Read the read.me for more information!",
      "", "", "",
      "---------- Vimba says: Koppiekrauw! -----------"};
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i + 1;
  EXPECT_EQ(rows[0].size(), 52u);
  EXPECT_EQ(rows[8].size(), 54u + t.mail.size());
}

TEST_F(CreditsScreen, ColoursOnBlack) {
  ASSERT_EQ(rows.size(), 19u);
  EXPECT_EQ(AttrAt(0, 0), kYellow);
  EXPECT_EQ(AttrAt(0, 31), kYellow);
  EXPECT_EQ(AttrAt(0, 32), kMagenta);
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(AttrAt(r, 0), kMagenta);
  EXPECT_EQ(AttrAt(5, 50), kMagenta);  // the notice
  EXPECT_EQ(AttrAt(8, 0), kRed);
  EXPECT_EQ(AttrAt(8, 52), kRed);
  EXPECT_EQ(AttrAt(8, 53), kYellow);  // the blank before the address
  for (int r = 11; r <= 14; ++r) EXPECT_EQ(AttrAt(r, 0), kYellow);
  EXPECT_EQ(AttrAt(18, 0), kRed);
}

}  // namespace
}  // namespace vimba
