// The exit-status table against what tells the user about the statuses:
// --help's "Exit status:" section and the manual page's EXIT STATUS section
// each name every status of the table and no other.
#include "platform/options/exit_status_table.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/options/command_line.h"
#include "support/manual_page.h"

namespace vimba {
namespace {

TEST(ExitStatusTable, TheHelpAndTheManualPageNameEveryStatusAndNoOther) {
  std::set<std::string> statuses;
  for (const ExitStatusRow& row : ExitStatusTable()) {
    EXPECT_FALSE(row.help.empty()) << row.statuses;
    for (const std::string& status : test::ListedNames(row.statuses)) {
      EXPECT_TRUE(statuses.insert(status).second) << status << " has two rows";
    }
  }
  // The help: " 0    after...", " 200, 203, 204, 205, 207" with its text on
  // the next line, every further line indented further.
  const std::string help = UsageText();
  std::istringstream section(help.substr(help.find("\nExit status:\n") + 14));
  std::set<std::string> helpStatuses;
  for (std::string line; std::getline(section, line);) {
    ASSERT_EQ(line.rfind(' ', 0), 0u) << "the help goes on after its statuses: " << line;
    if (line[1] == ' ') continue;
    for (const std::string& status : test::ListedNames(line.substr(1, line.find("  ", 1) - 1))) {
      helpStatuses.insert(status);
    }
  }
  EXPECT_EQ(helpStatuses, statuses) << "the help's statuses";
  EXPECT_EQ(test::ManualTermNames(test::ManualSection("EXIT STATUS")), statuses)
      << "dist/vimba.6.scd's exit statuses";
}

}  // namespace
}  // namespace vimba
