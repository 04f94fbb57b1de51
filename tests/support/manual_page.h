// The manual page's source (dist/vimba.6.scd) as the unit tests read it, to
// hold its lists to the program's tables.
#pragma once

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace vimba::test {

// The lines of the section under "# HEADING", without the heading.
inline std::vector<std::string> ManualSection(const std::string& heading) {
  std::istringstream in(ReadWholeFile(VIMBA_SOURCE_DIR "/dist/vimba.6.scd"));
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) == 0) {
      inside = line == "# " + heading;
    } else if (inside) {
      lines.push_back(line);
    }
  }
  return lines;
}

// What the section's terms name (a term is a line whose text follows on
// indented lines: "*q*, *Esc*, *Alt+F10*"): each bold name, outside
// parentheses ("*Pause* (*p* in the terminal)" names Pause).
inline std::set<std::string> ManualTermNames(const std::vector<std::string>& section) {
  static const std::regex note(R"( ?\([^)]*\))");
  static const std::regex bold(R"(\*([^*]+)\*)");
  std::set<std::string> names;
  for (std::size_t i = 0; i + 1 < section.size(); ++i) {
    if (section[i].empty() || section[i][0] == '\t' || section[i + 1].rfind('\t', 0) != 0) continue;
    const std::string term = std::regex_replace(section[i], note, "");
    for (auto it = std::sregex_iterator(term.begin(), term.end(), bold);
         it != std::sregex_iterator(); ++it) {
      names.insert((*it)[1]);
    }
  }
  return names;
}

// "q, Esc, Alt+F10" as its names.
inline std::set<std::string> ListedNames(std::string_view list) {
  std::set<std::string> names;
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(", ", start);
    if (end == std::string_view::npos) end = list.size();
    names.emplace(list.substr(start, end - start));
    start = end + 2;
  }
  return names;
}

}  // namespace vimba::test
