#include "platform/options/command_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/options/exit_status_table.h"
#include "platform/options/key_table.h"
#include "platform/options/option_table.h"
#include "platform/process/program_version.h"
#include "platform/process/quoted.h"
#include "platform/process/termination.h"

namespace vimba {

namespace {

// A decimal number in [low, high], digits only.
bool ParseNumber(std::string_view text, OptionRange range, std::uint64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= range.low &&
         out <= range.high;
}

// An X11 window id: decimal, or hexadecimal after 0x, within `range`.
bool ParseWindowIdText(std::string_view text, OptionRange range, std::uint64_t& out) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty() || text.size() > 10) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
  return ec == std::errc() && end == text.data() + text.size() && out >= range.low &&
         out <= range.high;
}

// WIDTHxHEIGHT, as X11 programs take --geometry (the position part is
// not taken: the window opens centred).
bool ParseSize(std::string_view text, const OptionRow& row, OptionValue& out) {
  std::size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return false;
  std::uint64_t w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x), row.range, w) ||
      !ParseNumber(text.substr(x + 1), row.heightRange, h)) {
    return false;
  }
  out.width = static_cast<int>(w);
  out.height = static_cast<int>(h);
  return true;
}

const OptionRow* RowNamed(std::string_view name) {
  for (const OptionRow& row : OptionTable()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The row whose other spelling `arg` is, exactly.
const OptionRow* RowSpelledAs(std::string_view arg) {
  for (const OptionRow& row : OptionTable()) {
    if (!row.alias.empty() && row.alias == arg) return &row;
  }
  return nullptr;
}

// "auto, kitty, sixel or blocks".
std::string WordChoices(const OptionRow& row) {
  std::string out;
  for (std::size_t i = 0; i < row.words.size(); ++i) {
    if (i > 0) out += i + 1 == row.words.size() ? " or " : ", ";
    out += row.words[i].word;
  }
  return out;
}

// Reads `text` as the value of the row's option; false with a one-line
// message in `error` when it is not one.
bool ReadValue(const OptionRow& row, std::string_view text, OptionValue& value,
               std::string& error) {
  const std::string option = "--" + std::string(row.name);
  switch (row.kind) {
    case OptionKind::Word: {
      auto word = std::find_if(row.words.begin(), row.words.end(),
                               [&](const OptionWord& w) { return w.word == text; });
      if (word != row.words.end()) {
        value.number = static_cast<std::uint64_t>(word->value);
        return true;
      }
      std::string noun(row.name);  // "terminal graphics"
      std::replace(noun.begin(), noun.end(), '-', ' ');
      error = "unknown " + noun + " " + Quoted(text) + " (choose " + WordChoices(row) + ")";
      return false;
    }
    case OptionKind::Number:
      if (ParseNumber(text, row.range, value.number)) return true;
      error = option + " needs a whole number from " + std::to_string(row.range.low) + " to " +
              std::to_string(row.range.high) + ", not " + Quoted(text);
      return false;
    case OptionKind::Size:
      if (ParseSize(text, row, value)) return true;
      error = option + " needs WIDTHxHEIGHT in pixels, from " + std::to_string(row.range.low) +
              "x" + std::to_string(row.heightRange.low) + " to " + std::to_string(row.range.high) +
              "x" + std::to_string(row.heightRange.high) + ", not " + Quoted(text);
      return false;
    case OptionKind::WindowId:
      if (ParseWindowIdText(text, row.range, value.number)) return true;
      error = option + " needs an X window id, decimal or 0x hexadecimal, not " + Quoted(text);
      return false;
    case OptionKind::File:
      value.text = text;
      if (!text.empty()) return true;
      error = option + " needs a file name";
      return false;
    case OptionKind::Flag:
    case OptionKind::Help:
    case OptionKind::Version:
      break;
  }
  error = option + " takes no value";
  return false;
}

}  // namespace

bool ParseWindowIdText(std::string_view text, std::uint64_t& out) {
  const OptionRow* row = RowNamed("window-id");
  return row && ParseWindowIdText(text, row->range, out);
}

ParseOutcome ParseCommandLine(const std::vector<std::string>& args, Options& out,
                              std::string& error) {
  Options s;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> value;
    const OptionRow* row = RowSpelledAs(arg);
    if (row == nullptr) {
      if (arg.substr(0, 2) != "--" || arg.size() == 2) {
        error = "unexpected argument " + Quoted(arg);
        return ParseOutcome::Error;
      }
      std::string_view name = arg.substr(2);
      if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      row = RowNamed(name);
      // --help and --version are words of their own: "--help=" is no option.
      if (row == nullptr ||
          (value && (row->kind == OptionKind::Help || row->kind == OptionKind::Version))) {
        error = "unrecognized option " + Quoted(arg);
        return ParseOutcome::Error;
      }
    }
    if (row->kind == OptionKind::Help) return ParseOutcome::Help;
    if (row->kind == OptionKind::Version) return ParseOutcome::Version;
    const std::string option = "'--" + std::string(row->name) + "'";
    OptionValue read;
    if (!TakesValue(*row)) {
      if (value) {
        error = "option " + option + " takes no value";
        return ParseOutcome::Error;
      }
    } else {
      if (!value) {
        if (i + 1 >= args.size()) {
          error = "option " + option + " needs a value";
          return ParseOutcome::Error;
        }
        value = args[++i];
      }
      if (!ReadValue(*row, *value, read, error)) return ParseOutcome::Error;
    }
    row->store(s, read);
  }
  out = std::move(s);
  return ParseOutcome::Run;
}

namespace {

constexpr std::size_t kHelpColumn = 25;  // where each option's help starts
constexpr std::size_t kWordColumn = 27;  // where a word option's words start

// Appends `lines`: the first where `out` ends, each further one on a line of
// its own at `column`.
void AppendLines(std::string& out, std::string_view lines, std::size_t column) {
  for (;;) {
    std::size_t end = lines.find('\n');
    out += lines.substr(0, end);
    out += '\n';
    if (end == std::string_view::npos) return;
    lines.remove_prefix(end + 1);
    out.append(column, ' ');
  }
}

// An option as the help lists it: "  -h, --help" or "      --name=VALUE",
// its help, and a word option's words, each with its own help. A longer
// other spelling (-root) is for screensaver daemons; the help mentions it.
std::string OptionHelp(const OptionRow& row) {
  std::string out = row.alias.size() == 2 ? "  " + std::string(row.alias) + ", " : "      ";
  out += "--";
  out += row.name;
  if (TakesValue(row)) {
    out += '=';
    out += row.valueName;
  }
  if (out.size() + 2 <= kHelpColumn) {
    out.append(kHelpColumn - out.size(), ' ');
  } else {
    out += '\n';
    out.append(kHelpColumn, ' ');
  }
  AppendLines(out, row.help, kHelpColumn);
  std::size_t width = 0;
  for (const OptionWord& word : row.words) width = std::max(width, word.word.size());
  for (const OptionWord& word : row.words) {
    out.append(kWordColumn, ' ');
    out += word.word;
    out.append(width + 2 - word.word.size(), ' ');
    AppendLines(out, word.help, kWordColumn + width + 2);
  }
  return out;
}

// A key as the help lists it: "  q, Esc, Alt+F10", its help at the column
// of the options' help.
std::string KeyHelp(const KeyRow& row) {
  std::string out = "  " + std::string(row.keys);
  out.append(out.size() + 2 <= kHelpColumn ? kHelpColumn - out.size() : 2, ' ');
  AppendLines(out, row.help, kHelpColumn);
  return out;
}

// An exit status as the help lists it: " 0    after...", its help in
// column 6 (further for a longer status); a list of statuses on a line of
// its own.
std::string ExitStatusHelp(const ExitStatusRow& row) {
  constexpr std::size_t kStatusColumn = 6;
  std::string out = " " + std::string(row.statuses);
  if (row.statuses.find(',') != std::string_view::npos) {
    out += '\n';
    out.append(kStatusColumn, ' ');
  } else {
    out.append(std::max<std::size_t>(kStatusColumn - std::min(out.size(), kStatusColumn), 2), ' ');
  }
  AppendLines(out, row.help, kStatusColumn);
  return out;
}

}  // namespace

std::string UsageText() {
  std::string text = R"(Usage: vimba [OPTION]...
Watch 300 particles follow a chaotic flow through a tumbling 3D view,
640 x 480 with 256 colours, in a window, in the terminal or headless.
Press q or Esc to leave; the credits follow.

Options:
)";
  for (const OptionRow& row : OptionTable()) text += OptionHelp(row);
  text += "\nKeys:\n";
  for (const KeyRow& row : KeyTable()) text += KeyHelp(row);
  text += R"(Closing the window, SIGTERM and SIGHUP end the animation as Esc does. Before
and after the animation SIGTERM and SIGHUP end the program at once, as does
a second one; a screensaver (--root, --window-id) then ends with status 0
(2 when an output file could not be written).

The driver file SVGA256.BGI is read from the current directory, else from
the program's data folder or the folder the program itself is in.

Exit status:
)";
  for (const ExitStatusRow& row : ExitStatusTable()) text += ExitStatusHelp(row);
  return text;
}

std::string VersionText() { return ProgramAndVersion() + "\n"; }

void UsageError(const std::string& message) {
  std::fprintf(stderr, "vimba: %s\nTry 'vimba --help' for more information.\n", message.c_str());
  ExitProgram(2);
}

Options ParseOptionsOrExit(const std::vector<std::string>& args) {
  Options options;
  std::string error;
  switch (ParseCommandLine(args, options, error)) {
    case ParseOutcome::Help:
      std::fputs(UsageText().c_str(), stdout);
      ExitProgram(0);
    case ParseOutcome::Version:
      std::fputs(VersionText().c_str(), stdout);
      ExitProgram(0);
    case ParseOutcome::Error:
      UsageError(error);
    case ParseOutcome::Run:
      break;
  }
  return options;
}

}  // namespace vimba
