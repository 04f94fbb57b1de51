// The command line: what the user chose for this run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/options/options.h"

namespace vimba {

enum class ParseOutcome { Run, Help, Version, Error };

// Parses the options of the option table, GNU-style (--name VALUE or
// --name=VALUE), and each row's other spelling exactly as it is: -h, and the
// two a screensaver daemon passes with one dash, -root and -window-id ID.
// On Error, `error` holds a one-line message without the program name.
ParseOutcome ParseCommandLine(const std::vector<std::string>& args, Options& out,
                              std::string& error);

// The help text, made from the option table, the key table and the
// exit-status table.
std::string UsageText();

// An X11 window id as --window-id and XSCREENSAVER_WINDOW give it: decimal,
// or hexadecimal after 0x, from 1 to 2^32 - 1.
bool ParseWindowIdText(std::string_view text, std::uint64_t& out);

// Parses `args`; --help and --version print their text and end the program
// with status 0, a bad command line ends it with one line and status 2.
Options ParseOptionsOrExit(const std::vector<std::string>& args);

// Ends the program with status 2 after "vimba: MESSAGE" and the hint to
// --help on standard error.
[[noreturn]] void UsageError(const std::string& message);

std::string VersionText();

}  // namespace vimba
