// The display table as every reader relies on it, and the one reading of it
// that chooses the display (host/display_choice.cpp), on a table of its own
// where each back-end's presence and probe are the test's to set.
#include "platform/options/display_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/host/display_choice.h"

namespace vimba {
namespace {

TEST(DisplayTable, EachWordHasItsHelpAndEachKindOneDisplayInThisBuild) {
  const auto rows = DisplayTable();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].kind, DisplayKind::Auto) << "--help lists auto first";
  std::map<std::string, DisplayKind> kindOfWord;
  std::map<DisplayKind, int> inThisBuild;
  const DisplayRow* lastAuto = nullptr;
  for (const DisplayRow& row : rows) {
    const std::string word(row.word);
    const bool firstOfWord = !kindOfWord.count(word);
    if (!word.empty()) {
      EXPECT_EQ(!row.help.empty(), firstOfWord)
          << word << ": the first row of a word gives its help";
      if (!firstOfWord) {
        EXPECT_EQ(kindOfWord[word], row.kind) << word << " stands for one kind";
      }
      kindOfWord.emplace(word, row.kind);
    }
    EXPECT_EQ(row.open == nullptr, row.kind == DisplayKind::Auto) << word;
    if (row.kind == DisplayKind::Auto) {
      EXPECT_EQ(row.probe, nullptr);
      continue;
    }
    if (InThisBuild(row)) ++inThisBuild[row.kind];
    if (row.probe != nullptr && InThisBuild(row)) lastAuto = &row;
  }
  for (const auto& [kind, count] : inThisBuild) {
    EXPECT_EQ(count, 1) << "this build has " << count << " displays of kind "
                        << static_cast<int>(kind);
  }
  EXPECT_EQ(inThisBuild[DisplayKind::None], 1) << "every build runs headless";
  ASSERT_NE(lastAuto, nullptr) << "auto finds nothing in this build";
  EXPECT_FALSE(lastAuto->noneFound.empty())
      << lastAuto->word << ": auto's last display says what was not found";
}

// Each back-end's presence and probe, as a test sets them.
std::set<int> present, found;
template <int N>
bool Present() {
  return present.count(N) != 0;
}
template <int N>
bool Found() {
  return found.count(N) != 0;
}
std::unique_ptr<Display> Opens(const Options&, std::string&) {
  return nullptr;
}

// Two back-ends answer to "window" (#0 and #1), as the desktop window and a
// web page's screen do; auto tries #0, #1 and then the terminal (#2).
const DisplayRow kRows[] = {
    {.kind = DisplayKind::Auto, .word = "auto", .help = "auto"},
    {.kind = DisplayKind::Window,
     .word = "window",
     .help = "w",
     .open = Opens,
     .inThisBuild = Present<0>,
     .probe = Found<0>,
     .noneFound = "none after #0"},
    {.kind = DisplayKind::Window,
     .word = "window",
     .open = Opens,
     .inThisBuild = Present<1>,
     .probe = Found<1>,
     .noneFound = "none after #1"},
    {.kind = DisplayKind::Terminal,
     .word = "terminal",
     .help = "t",
     .open = Opens,
     .inThisBuild = Present<2>,
     .probe = Found<2>,
     .noneFound = "none after #2"},
    {.kind = DisplayKind::None, .word = "none", .help = "n", .open = Opens},
};

struct Choice {
  DisplayKind asked;
  int chosen;  // the row of kRows; -1: none
  std::set<int> present, found;
  const char* reason;
};

std::string Listed(const std::set<int>& rows) {
  std::string text = "{";
  for (int row : rows) text += (text.size() > 1 ? "," : "") + std::to_string(row);
  return text + "}";
}

TEST(DisplayChoice, TheRowOfTheKindThisBuildHasOrAutosFirstFound) {
  const Choice cases[] = {
      // A word opens the back-end this build has, probe or not...
      {DisplayKind::Window, 2, {1, 2}, {}, ""},
      {DisplayKind::Window, 1, {0, 1, 2}, {}, ""},
      {DisplayKind::Terminal, 3, {2}, {}, ""},
      {DisplayKind::None, 4, {}, {}, ""},
      // ...else the first of the kind, whose stand-in says why it cannot.
      {DisplayKind::Window, 1, {2}, {0, 1, 2}, ""},
      {DisplayKind::Terminal, 3, {0}, {}, ""},
      // Auto: the first display in this build that its probe finds.
      {DisplayKind::Auto, 1, {0, 2}, {0, 2}, ""},
      {DisplayKind::Auto, 3, {0, 2}, {2}, ""},
      {DisplayKind::Auto, 3, {2}, {0, 1, 2}, ""},
      {DisplayKind::Auto, 2, {1}, {1}, ""},
      // None found: the last display auto tried says so.
      {DisplayKind::Auto, -1, {0, 2}, {1}, "none after #2"},
      {DisplayKind::Auto, -1, {0, 1}, {2}, "none after #1"},
      {DisplayKind::Auto, -1, {0}, {}, "none after #0"},
  };
  for (const Choice& c : cases) {
    present = c.present;
    found = c.found;
    std::string reason;
    const DisplayRow* row = ChooseDisplay(kRows, Options{.display = c.asked}, reason);
    const int chosen = row ? static_cast<int>(row - kRows) : -1;
    const std::string which = "asked " + std::to_string(static_cast<int>(c.asked)) + ", present " +
                              Listed(c.present) + ", found " + Listed(c.found);
    EXPECT_EQ(chosen, c.chosen) << which;
    EXPECT_EQ(reason, c.reason) << which;
  }
}

}  // namespace
}  // namespace vimba
