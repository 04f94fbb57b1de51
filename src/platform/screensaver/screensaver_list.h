// XScreenSaver's list of screensavers ("hacks") in its preferences file
// (~/.xscreensaver) and in its system defaults (the XScreenSaver app-defaults
// file): read as the daemon and its settings dialog read them, and one hack
// added at the end of the list with every other line kept as it is.
//
// The files hold "key: value" entries; a line ending in a backslash goes on
// in the next line, and in the value "\n" stands for a new line. The
// "programs" entry is the list, one hack a line: an optional "-" (switched
// off), an optional visual ("GL:"), an optional name in quotes, the command.
// The settings dialog lists each hack by that name, or else by its
// program's name with a capital ("vimba --root" is "Vimba").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vimba {

struct ScreenHack {
  bool enabled = true;  // no leading "-"
  std::string visual;   // "GL", or empty
  std::string name;     // the name given in quotes, or empty
  std::string command;  // runs in /bin/sh
};

// One entry of a preferences file as the daemon reads it: the lines joined,
// the escapes ("\n", "\t", "\\") resolved, key and value without the blanks
// around them.
struct PrefsEntry {
  std::string key, value;
  std::size_t firstLine = 0, lastLine = 0;  // the physical lines it takes, from 0
};

// Every entry of `text`, in order; comments ("#", "!", ";") and blank lines
// are none.
std::vector<PrefsEntry> ReadPrefsEntries(std::string_view text);

// The hacks of a "programs" value, in order.
std::vector<ScreenHack> ReadHacks(std::string_view programs);

// The name the settings dialog shows for `hack`.
std::string HackName(const ScreenHack& hack);

// Where a hack is added.
struct HackListFiles {
  // The user's preferences file; none when it does not exist yet.
  std::optional<std::string_view> user;
  // The system defaults, where the user's file is new or has no list (the
  // daemon then uses theirs); empty when there are none.
  std::string_view system;
  std::string_view systemPath;  // named in the new file's first lines
};

struct HackAdded {
  // The user's file with the hack at the end of its list, or a new file
  // with the system's list and the hack. Empty when `listed` is set.
  std::string text;
  // The hack of that program the list already has (the one the settings
  // dialog would show under the same name), if it has one.
  std::optional<ScreenHack> listed;
};

// Adds a hack running `command` (one line, no backslash) under `name` (its
// program's name, e.g. "Vimba"): `quotedName` writes the name in quotes
// before the command, for a command whose first word does not give it.
HackAdded AddHack(const HackListFiles& files, std::string_view command, std::string_view name,
                  bool quotedName);

}  // namespace vimba
