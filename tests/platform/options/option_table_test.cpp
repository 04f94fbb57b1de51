// The option table against what tells the user about the options: the help
// text, the manual page's option list and the bash and zsh completions in
// dist/. Each must name every option (a word option with every word, the
// display table's for --display; --record the recording formats' endings)
// and nothing the tables don't have.
#include "platform/options/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/options/command_line.h"
#include "platform/record/recording_formats.h"
#include "support/run_program.h"

namespace vimba {
namespace {

using Words = std::set<std::string>;

std::string Dist(const std::string& file) {
  return test::ReadWholeFile(VIMBA_SOURCE_DIR "/dist/" + file);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Words SplitWords(const std::string& text) {
  Words words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.insert(word);
  return words;
}

Words WordsOf(const OptionRow& row) {
  Words words;
  for (const OptionWord& word : row.words) words.insert(std::string(word.word));
  return words;
}

// The row spelled so: --name, or its other spelling.
const OptionRow* RowSpelled(const std::string& spelling) {
  for (const OptionRow& row : OptionTable()) {
    if (spelling == "--" + std::string(row.name) || (!row.alias.empty() && spelling == row.alias)) {
      return &row;
    }
  }
  return nullptr;
}

Words AllSpellings() {
  Words all;
  for (const OptionRow& row : OptionTable()) {
    all.insert("--" + std::string(row.name));
    if (!row.alias.empty()) all.insert(std::string(row.alias));
  }
  return all;
}

Words LongNames() {
  Words names;
  for (const OptionRow& row : OptionTable()) names.insert("--" + std::string(row.name));
  return names;
}

// What a document says of one option: how it is spelled, the name of its
// value, the words it offers.
struct Described {
  std::string valueName;  // empty: takes no value
  bool takesValue = false;
  Words words;
};

// Checks one document's options against the table: every spelling it uses
// is the table's, each option's value and words are the row's, and it names
// every spelling in `required`.
void ExpectAgrees(const std::string& document, const std::map<std::string, Described>& described,
                  const Words& required, bool checkValueName) {
  Words named;
  for (const auto& [spelling, what] : described) {
    named.insert(spelling);
    const OptionRow* row = RowSpelled(spelling);
    if (row == nullptr) {
      ADD_FAILURE() << document << " has " << spelling << ", which is no option";
      continue;
    }
    EXPECT_EQ(what.takesValue, TakesValue(*row)) << document << ": " << spelling;
    if (checkValueName) {
      EXPECT_EQ(what.valueName, row->valueName) << document << ": " << spelling;
    }
    EXPECT_EQ(what.words, WordsOf(*row)) << document << ": the words of " << spelling;
  }
  for (const std::string& spelling : required) {
    EXPECT_TRUE(named.count(spelling)) << document << " lacks " << spelling;
  }
}

TEST(OptionTable, EachOptionOnceAndEachWordOnce) {
  Words spellings;
  for (const OptionRow& row : OptionTable()) {
    EXPECT_TRUE(spellings.insert("--" + std::string(row.name)).second) << row.name;
    if (!row.alias.empty()) {
      EXPECT_TRUE(spellings.insert(std::string(row.alias)).second) << row.alias;
    }
    EXPECT_EQ(WordsOf(row).size(), row.words.size()) << row.name;
    EXPECT_EQ(row.kind == OptionKind::Word, !row.words.empty()) << row.name;
    EXPECT_EQ(TakesValue(row), !row.valueName.empty()) << row.name;
    EXPECT_FALSE(row.help.empty()) << row.name;
    EXPECT_EQ(row.store == nullptr, row.kind == OptionKind::Help || row.kind == OptionKind::Version)
        << row.name;
  }
}

// The help lists each option at the left ("  -h, --help", "      --seed=N")
// and a word option's words under it; a longer other spelling (-root) is
// named in its text.
TEST(OptionTable, TheHelpListsEveryOptionAndWord) {
  const std::string help = UsageText();
  const std::regex option(R"(^(?:  (-[a-z]), |      )(--[a-z-]+)(=([A-Za-z]+))?(?:  .*)?$)");
  const std::regex word(R"(^ {27}([a-z]+)(?:  .*)?$)");
  std::map<std::string, Described> described;
  Words shortSpellings;
  Described* current = nullptr;
  for (const std::string& line : Lines(help.substr(0, help.find("\nKeys:\n")))) {
    std::smatch m;
    if (std::regex_match(line, m, option)) {
      current = &(described[m[2]] = {.valueName = m[4], .takesValue = m[3].matched});
      if (m[1].matched) shortSpellings.insert(m[1]);
    } else if (current != nullptr && std::regex_match(line, m, word)) {
      current->words.insert(m[1]);
    }
  }
  for (const std::string& spelling : shortSpellings) {
    EXPECT_NE(RowSpelled(spelling), nullptr)
        << "the help has " << spelling << ", which is no option";
  }
  for (const OptionRow& row : OptionTable()) {
    if (row.alias.size() == 2) {
      EXPECT_TRUE(shortSpellings.count(std::string(row.alias))) << "the help lacks " << row.alias;
    } else if (!row.alias.empty()) {
      EXPECT_NE(help.find("also " + std::string(row.alias)), std::string::npos) << row.alias;
    }
  }
  ExpectAgrees("the help", described, LongNames(), true);
}

// The manual page's OPTIONS section: a term line per option ("*--seed* _N_",
// "*--root*, *-root*"), and under a word option a term of its own for each
// word ("\t*auto*").
TEST(OptionTable, TheManualPageDescribesEveryOptionAndWord) {
  const std::vector<std::string> lines = Lines(Dist("vimba.6.scd"));
  const std::regex spelling(R"(\*(-[a-z-]+)\*)");
  const std::regex valueName(R"(_([A-Za-z]+)_)");
  const std::regex word(R"(^\t\*([a-z]+)\*$)");
  std::map<std::string, Described> described;
  std::vector<std::string> entry;  // the spellings of the current term
  bool inOptions = false;
  for (const std::string& line : lines) {
    if (line.rfind("# ", 0) == 0) {
      inOptions = line == "# OPTIONS";
      entry.clear();
      continue;
    }
    if (!inOptions) continue;
    std::smatch m;
    if (line.rfind("*-", 0) == 0) {
      entry.clear();
      Described what;
      if (std::regex_search(line, m, valueName)) what = {.valueName = m[1], .takesValue = true};
      for (auto it = std::sregex_iterator(line.begin(), line.end(), spelling);
           it != std::sregex_iterator(); ++it) {
        entry.push_back((*it)[1]);
        described[(*it)[1]] = what;
      }
    } else if (std::regex_match(line, m, word)) {
      for (const std::string& s : entry) described[s].words.insert(m[1]);
    }
  }
  ExpectAgrees("dist/vimba.6.scd", described, AllSpellings(), true);
}

// bash: the options offered after a dash, and a case of $prev for each word
// option offering its words.
TEST(OptionTable, TheBashCompletionOffersEveryOptionAndWord) {
  const std::string script = Dist("completion/vimba.bash");
  const std::regex options(R"(compgen -W '(--[^']*)')");
  const std::regex wordCase(R"((--[a-z-]+)\)\s*COMPREPLY=\(\$\(compgen -W '([^']*)')");
  std::map<std::string, Described> described;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(script, m, options)) << "no list of options";
  for (const std::string& s : SplitWords(m[1])) {
    const OptionRow* row = RowSpelled(s);
    described[s] = {.takesValue = row != nullptr && TakesValue(*row)};  // bash does not say
  }
  for (auto it = std::sregex_iterator(script.begin(), script.end(), wordCase);
       it != std::sregex_iterator(); ++it) {
    const std::string option = (*it)[1];
    if (!described.count(option)) {
      ADD_FAILURE() << "bash completes the words of " << option << ", which it never offers";
    }
    described[option].words = SplitWords((*it)[2]);
  }
  ExpectAgrees("dist/completion/vimba.bash", described, LongNames(), false);
}

// zsh: one _arguments spec a line: '--display=[...]:kind:(auto ...)',
// '--fullscreen[...]', '(- *)'{-h,--help}'[...]'.
TEST(OptionTable, TheZshCompletionDescribesEveryOptionAndWord) {
  const std::regex spec(
      R"(^\s*(\([^)]*\))?(\{([^}]*)\}|(-[a-z-]+))(=?)\[[^\]]*\](:[^:]*:\(([^)]*)\))?.*$)");
  std::map<std::string, Described> described;
  for (std::string line : Lines(Dist("completion/_vimba"))) {
    if (line.rfind("  '", 0) != 0) continue;  // not a spec
    std::erase(line, '\'');
    std::smatch m;
    if (!std::regex_match(line, m, spec)) {
      ADD_FAILURE() << "dist/completion/_vimba: not an option: " << line;
      continue;
    }
    Described what{.takesValue = !m[5].str().empty(), .words = SplitWords(m[7])};
    std::string spellings = m[3].matched ? m[3].str() : m[4].str();
    std::replace(spellings.begin(), spellings.end(), ',', ' ');
    for (const std::string& s : SplitWords(spellings)) described[s] = what;
  }
  ExpectAgrees("dist/completion/_vimba", described, LongNames(), false);
}

// --record's file names: the help, the manual page and both completions
// name the endings of the recording formats' table, each, and no other.
TEST(OptionTable, RecordNamesTheEndingsOfTheRecordingFormats) {
  Words endings;
  for (const RecordingFormat& format : RecordingFormats()) endings.insert(std::string(format.extension));
  auto found = [](const std::string& text, const std::regex& pattern) {
    Words all;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
      all.insert((*it)[1]);
    }
    return all;
  };
  const OptionRow* record = RowSpelled("--record");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(found(std::string(record->help), std::regex(R"((?:^|[\s(])(\.[a-z0-9]+)\b)")), endings)
      << "the help of --record";

  const std::string manual = Dist("vimba.6.scd");
  const std::size_t entry = manual.find("\n*--record* ");
  ASSERT_NE(entry, std::string::npos);
  const std::string paragraph = manual.substr(entry + 1, manual.find("\n\n", entry + 1) - entry - 1);
  EXPECT_EQ(found(paragraph, std::regex(R"(\*(\.[a-z0-9]+)\*)")), endings) << "dist/vimba.6.scd";

  std::smatch m;
  const std::string bash = Dist("completion/vimba.bash");
  ASSERT_TRUE(std::regex_search(bash, m, std::regex(R"(--record\)\s*_filedir '([^']*)')")));
  Words bashEndings;
  for (const std::string& e : SplitWords(std::regex_replace(m[1].str(), std::regex("\\|"), " "))) {
    bashEndings.insert("." + e);
  }
  EXPECT_EQ(bashEndings, endings) << "dist/completion/vimba.bash";

  // zsh matches case-sensitively: each ending in lower and in upper case.
  const std::string zsh = Dist("completion/_vimba");
  ASSERT_TRUE(std::regex_search(zsh, m, std::regex(R"('--record=[^']*\*\.\(([^)]*)\))")));
  Words zshEndings, expected;
  for (const std::string& e : SplitWords(std::regex_replace(m[1].str(), std::regex("\\|"), " "))) {
    zshEndings.insert("." + e);
  }
  for (std::string e : endings) {
    expected.insert(e);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::toupper(c); });
    expected.insert(e);
  }
  EXPECT_EQ(zshEndings, expected) << "dist/completion/_vimba";
}

}  // namespace
}  // namespace vimba
