// The key table against what tells the user about the keys: --help's "Keys:"
// section and the manual page's KEYS section each name every key of the
// table and no other.
#include "platform/options/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/options/command_line.h"
#include "support/manual_page.h"

namespace vimba {
namespace {

TEST(KeyTable, TheHelpAndTheManualPageNameEveryKeyAndNoOther) {
  std::set<std::string> keys;
  for (const KeyRow& row : KeyTable()) {
    EXPECT_FALSE(row.help.empty()) << row.keys;
    for (const std::string& key : test::ListedNames(row.keys)) {
      EXPECT_TRUE(keys.insert(key).second) << key << " has two rows";
    }
  }
  // The help: "  q, Esc, Alt+F10        leave...", each line of a key's text
  // after the first indented further.
  const std::string help = UsageText();
  std::istringstream section(help.substr(help.find("\nKeys:\n") + 7));
  std::set<std::string> helpKeys;
  for (std::string line; std::getline(section, line) && line.rfind("  ", 0) == 0;) {
    if (line[2] == ' ') continue;
    for (const std::string& key : test::ListedNames(line.substr(2, line.find("  ", 2) - 2))) {
      helpKeys.insert(key);
    }
  }
  EXPECT_EQ(helpKeys, keys) << "the help's keys";
  EXPECT_EQ(test::ManualTermNames(test::ManualSection("KEYS")), keys) << "dist/vimba.6.scd's keys";
}

}  // namespace
}  // namespace vimba
