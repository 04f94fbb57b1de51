// The program's options, one row each: the one description that the command
// line's parser and its help text are made from, and that the tests hold the
// manual page and the shell completions to.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/options/options.h"

namespace vimba {

// How an option takes its value.
enum class OptionKind {
  Flag,      // no value: --fullscreen
  Word,      // one of the row's words: --display=KIND
  Number,    // a decimal whole number within the row's range: --seed=N
  Size,      // WIDTHxHEIGHT, the width within the row's range, the height within its second
  WindowId,  // an X window id within the row's range, decimal or hexadecimal after 0x
  File,      // a file name, not empty
  Help,      // no value; the command line asks for the help text
  Version,   // no value; the command line asks for the version
};

struct OptionRange {
  std::uint64_t low = 0, high = 0;
};

// A word a word option takes, the value it stands for (an enumerator of the
// option's field) and its lines in the help text.
struct OptionWord {
  std::string_view word;
  int value = 0;
  std::string_view help;
};

// What the parser read for an option, handed to its row's store.
struct OptionValue {
  std::uint64_t number = 0;   // Number, WindowId; a Word's value
  int width = 0, height = 0;  // Size
  std::string_view text;      // File
};

struct OptionRow {
  std::string_view name;  // the option is --name
  // Another spelling, taken only exactly as it is (its value, if any, is the
  // next argument): a short option ("-h"), or the single-dash word a
  // screensaver daemon passes ("-root"). Empty when there is none.
  std::string_view alias;
  OptionKind kind = OptionKind::Flag;
  std::string_view valueName;  // the help's --name=VALUE and the manual's _VALUE_
  OptionRange range;           // Number, WindowId; the width of a Size
  OptionRange heightRange;     // the height of a Size
  std::span<const OptionWord> words;
  // The help text's lines, without their indentation (a line may indent
  // further, as a list inside the text does).
  std::string_view help;
  // Puts what was read into the options; none for Help and Version.
  void (*store)(Options&, const OptionValue&) = nullptr;
};

// Whether the option takes a value: the next argument, or the text after '='.
bool TakesValue(const OptionRow& row);

// Every option, in the order the help text lists them.
std::span<const OptionRow> OptionTable();

}  // namespace vimba
