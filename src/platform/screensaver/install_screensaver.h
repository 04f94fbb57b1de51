// vimba --install-screensaver: adds the program to the screensavers of the
// user's XScreenSaver preferences file (~/.xscreensaver), whose "programs"
// list is all that XScreenSaver's settings dialog offers. A missing file is
// made from the system's defaults. The file is replaced in one step, only
// once the new one is complete (a symlink's target is replaced, the link
// stays), with the old file's permissions.
#pragma once

#include <string>
#include <vector>

namespace vimba {

// Does it and says what it did on standard output (a failure on standard
// error). Returns the exit status: 0 when the list has the program, now or
// before; 2 when the file could not be read or written.
int InstallScreensaver();

// The command XScreenSaver is to run: "vimba --root" when the name vimba
// leads to `self` (the first "vimba" in `folders`, the daemon's hack folder
// and then PATH, is that same file), or else `self`'s full path, in quotes
// for /bin/sh where it needs them. `plainName` says whether the command's
// first word gives the name Vimba. Empty for a path that no list line can
// hold (a control character).
struct HackCommand {
  std::string command;
  bool plainName = true;
};
HackCommand ChooseHackCommand(const std::string& self, const std::vector<std::string>& folders);

}  // namespace vimba
