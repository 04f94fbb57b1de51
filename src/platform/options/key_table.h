// The keys the program answers to, one row each: the one description that
// --help's "Keys:" section is made from and that the unit tests hold the
// manual page's KEYS section to.
#pragma once

#include <span>
#include <string_view>

namespace vimba {

struct KeyRow {
  std::string_view keys;  // the keys that do the same, ", " between them: "q, Esc, Alt+F10"
  // The help text's lines, without their indentation.
  std::string_view help;
};

// Every key, in the order the help lists them.
std::span<const KeyRow> KeyTable();

}  // namespace vimba
