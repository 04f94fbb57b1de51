// The program's exit statuses, one row each: the one description that
// --help's "Exit status:" section is made from and that the unit tests hold
// the manual page's EXIT STATUS section to.
#pragma once

#include <span>
#include <string_view>

namespace vimba {

struct ExitStatusRow {
  // The statuses that mean the same, ", " between them ("200, 203"); "128+N"
  // for an end by signal N.
  std::string_view statuses;
  // The help text's lines, without their indentation.
  std::string_view help;
};

// Every exit status, in the order the help lists them.
std::span<const ExitStatusRow> ExitStatusTable();

}  // namespace vimba
