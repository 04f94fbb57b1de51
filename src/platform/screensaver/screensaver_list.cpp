#include "platform/screensaver/screensaver_list.h"

#include <algorithm>

namespace vimba {

namespace {

// The physical lines of `text`, without their line ends.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// As C's isspace in the "C" locale.
bool IsSpace(char c) { return IsBlank(c) || c == '\v' || c == '\f'; }

std::string_view Strip(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view StripRight(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// "\n", "\r" and "\t" stand for their characters, a backslash before any
// other character for that character; a backslash at the very end goes.
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) break;
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: out += s[i]; break;
    }
  }
  return out;
}

bool SameLetters(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Blanks squeezed to one space, up to the first quote or backslash (the
// shell's business from there on, copied as it is); none at the end.
std::string SqueezeCommand(std::string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    char c = in[i];
    if (c == '\'' || c == '"' || c == '`' || c == '\\') {
      out += in.substr(i);
      break;
    }
    if (c == ' ' || c == '\t') {
      while (i < in.size() && (in[i] == ' ' || in[i] == '\t')) ++i;
      out += ' ';
      continue;
    }
    out += c;
    ++i;
  }
  while (!out.empty() && IsSpace(out.back())) out.pop_back();
  return out;
}

ScreenHack ReadHack(std::string_view line) {
  ScreenHack hack;
  auto skipSpace = [&] {
    while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
  };
  skipSpace();
  if (!line.empty() && line.front() == '-') {
    hack.enabled = false;
    line.remove_prefix(1);
    skipSpace();
  }
  std::size_t word = 0;
  while (word < line.size() && line[word] != ':' && line[word] != '"' && !IsSpace(line[word])) {
    ++word;
  }
  if (word < line.size() && line[word] == ':') {
    hack.visual = line.substr(0, word);
    line.remove_prefix(word + 1);
    skipSpace();
  }
  if (!line.empty() && line.front() == '"') {
    line.remove_prefix(1);
    std::size_t close = std::min(line.find('"'), line.size());
    hack.name = line.substr(0, close);
    line.remove_prefix(std::min(close + 1, line.size()));
    skipSpace();
  }
  hack.command = SqueezeCommand(line);
  return hack;
}

// The last entry of the list's key: "programs" in the user's file (in any
// case), "*programs" (or "XScreenSaver.programs") in the system defaults.
const PrefsEntry* ProgramsEntry(const std::vector<PrefsEntry>& entries, bool systemDefaults) {
  const PrefsEntry* found = nullptr;
  for (const PrefsEntry& entry : entries) {
    std::string_view key = entry.key;
    if (systemDefaults) {
      if (key.substr(0, 12) == "XScreenSaver") key.remove_prefix(12);
      if (key.empty() || (key.front() != '*' && key.front() != '.')) continue;
      key.remove_prefix(1);
      if (key == "programs") found = &entry;
    } else if (SameLetters(key, "programs")) {
      found = &entry;
    }
  }
  return found;
}

std::vector<ScreenHack> HacksOf(const std::vector<PrefsEntry>& entries, bool systemDefaults) {
  const PrefsEntry* programs = ProgramsEntry(entries, systemDefaults);
  return programs ? ReadHacks(programs->value) : std::vector<ScreenHack>{};
}

std::optional<ScreenHack> HackNamed(const std::vector<ScreenHack>& hacks, std::string_view name) {
  for (const ScreenHack& hack : hacks) {
    if (SameLetters(HackName(hack), name)) return hack;
  }
  return std::nullopt;
}

// Whether `line` ends in the escape "\n" (and not in an escaped backslash
// followed by an n).
bool EndsInNewLineEscape(std::string_view line) {
  if (line.empty() || line.back() != 'n') return false;
  std::size_t backslashes = 0;
  for (std::size_t i = line.size() - 1; i > 0 && line[i - 1] == '\\'; --i) ++backslashes;
  return backslashes % 2 == 1;
}

// Puts `hackLine` at the end of the list `entry` holds in `lines`: the last
// line of the list that has text ends in "\n" and a backslash, and the new
// line follows it without one, so the list ends there; the blank line a
// list may end with stays after it.
void AppendToList(std::vector<std::string>& lines, const PrefsEntry& entry,
                  const std::string& hackLine) {
  std::size_t last = entry.lastLine;
  if (last > entry.firstLine && Strip(lines[last]).empty()) --last;
  std::string_view text = StripRight(lines[last]);
  if (!text.empty() && text.back() == '\\') text = StripRight(text.substr(0, text.size() - 1));
  std::string joined(text);
  if (entry.value.empty() || EndsInNewLineEscape(text)) {
    joined += entry.value.empty() ? " \\" : "\\";
  } else {
    joined += " \\n\\";
  }
  lines[last] = std::move(joined);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, hackLine);
}

// The lines of the system's list entry, under the user file's key.
std::vector<std::string> SystemListLines(std::string_view system,
                                         const std::vector<PrefsEntry>& entries) {
  const PrefsEntry* programs = ProgramsEntry(entries, true);
  if (programs == nullptr) return {"programs:"};
  std::vector<std::string> all = SplitLines(system);
  std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(programs->firstLine),
                                 all.begin() + static_cast<std::ptrdiff_t>(programs->lastLine) + 1);
  std::size_t colon = lines.front().find(':');
  if (colon == std::string::npos) return {"programs:"};  // a key split over lines: no copy
  lines.front() = "programs" + lines.front().substr(colon);
  return lines;
}

}  // namespace

std::vector<PrefsEntry> ReadPrefsEntries(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  const bool endsInNewLine = !text.empty() && text.back() == '\n';
  std::vector<PrefsEntry> entries;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t first = i;
    std::string joined = lines[i];
    // A backslash at the end of a line (that has its line end) joins the
    // next line, as long as the joined text is two characters or more.
    auto continues = [&] {
      bool hasLineEnd = i + 1 < lines.size() || endsInNewLine;
      return hasLineEnd && joined.size() >= 2 && joined.back() == '\\';
    };
    while (continues()) {
      joined.pop_back();
      if (i + 1 == lines.size()) break;
      joined += lines[++i];
    }
    std::string line = Unescape(joined);
    std::string_view key = Strip(line);
    if (key.empty() || key.front() == '#' || key.front() == '!' || key.front() == ';') continue;
    std::size_t colon = key.find(':');
    if (colon == std::string_view::npos) continue;  // the daemon skips it too
    entries.push_back({std::string(key.substr(0, colon)), std::string(Strip(key.substr(colon + 1))),
                       first, i});
  }
  return entries;
}

std::vector<ScreenHack> ReadHacks(std::string_view programs) {
  std::vector<ScreenHack> hacks;
  while (!programs.empty()) {
    std::size_t end = programs.find('\n');
    std::string_view line = programs.substr(0, end);
    programs = end == std::string_view::npos ? std::string_view{} : programs.substr(end + 1);
    if (Strip(line).empty()) continue;
    hacks.push_back(ReadHack(line));
  }
  return hacks;
}

std::string HackName(const ScreenHack& hack) {
  if (!hack.name.empty()) return hack.name;
  // The program: the first word, without its folder.
  std::string_view program = hack.command;
  program = program.substr(0, std::find_if(program.begin(), program.end(), IsSpace) - program.begin());
  if (std::size_t slash = program.rfind('/'); slash != std::string_view::npos) {
    program.remove_prefix(slash + 1);
  }
  std::string name(program.substr(0, 50));
  if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return name;
  }
  auto capital = [](char& c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  };
  if (!name.empty()) capital(name[0]);
  // The settings dialog's own habits: "xmatrix" is "XMatrix", "glmatrix" "GLMatrix".
  if (name.size() > 1 && name[0] == 'X') capital(name[1]);
  if (name.size() > 2 && name[0] == 'G' && name[1] == 'l' && name[2] >= 'a' && name[2] <= 'z') {
    capital(name[1]);
    capital(name[2]);
  }
  return name;
}

HackAdded AddHack(const HackListFiles& files, std::string_view command, std::string_view name,
                  bool quotedName) {
  const std::vector<PrefsEntry> systemEntries = ReadPrefsEntries(files.system);
  const std::vector<PrefsEntry> userEntries =
      files.user ? ReadPrefsEntries(*files.user) : std::vector<PrefsEntry>{};
  // The daemon lists the user's hacks and then those of the system's that
  // the user's list does not name: either holds the program's name.
  HackAdded result;
  result.listed = HackNamed(HacksOf(userEntries, false), name);
  if (!result.listed) result.listed = HackNamed(HacksOf(systemEntries, true), name);
  if (result.listed) return result;

  std::string hackLine = "\t\t\t\t";
  if (quotedName) {
    hackLine += '"';
    hackLine += name;
    hackLine += "\" ";
  }
  for (char c : command) {
    if (c == '\\') hackLine += '\\';
    hackLine += c;
  }
  hackLine += " \\n";

  std::vector<std::string> lines;
  if (files.user) {
    lines = SplitLines(*files.user);
  } else {
    lines = {"# XScreenSaver Preferences File",
             "# Made by vimba --install-screensaver from " + std::string(files.systemPath) + ":",
             "# the system's list of screensavers, with vimba at its end. Every other",
             "# setting keeps the system's default until xscreensaver-settings saves it."};
  }
  const PrefsEntry* programs = ProgramsEntry(userEntries, false);
  if (programs != nullptr) {
    AppendToList(lines, *programs, hackLine);
    result.text = JoinLines(lines);
    return result;
  }
  // No list of the user's own: the system's, with the hack at its end.
  std::vector<std::string> list = SystemListLines(files.system, systemEntries);
  PrefsEntry listEntry = ReadPrefsEntries(JoinLines(list)).front();
  AppendToList(list, listEntry, hackLine);
  lines.emplace_back();
  lines.insert(lines.end(), list.begin(), list.end());
  result.text = JoinLines(lines);
  return result;
}

}  // namespace vimba
