// vimba --install-screensaver: adds the program to the screensavers of the
// user's XScreenSaver preferences file (~/.xscreensaver), whose "programs"
// list is all that XScreenSaver's settings dialog offers. A missing file is
// made from the system's defaults. The file is replaced in one step, only
// once the new one is complete (a symlink's target is replaced, the link
// stays), with the old file's owner, group and permissions.
//
// The file is the user's own: one that belongs to another user, or a
// symlink that leads out of the home folder, is refused, whoever runs it
// (root with another user's HOME included). A file another program changes
// while the new one is made is read again and the line added to what it has
// then; after three such rounds it is left to that program and refused.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vimba {

// Does it and says what it did on standard output (a failure on standard
// error). Returns the exit status: 0 when the list has the program, now or
// before; 2 when the file could not be read or written, or was refused.
int InstallScreensaver();

// The same with the places given instead of taken from the environment.
struct ScreensaverInstall {
  std::string home;                         // the user's home folder
  std::string self;                         // the running program's full path
  std::vector<std::string> folders;         // where the daemon looks for "vimba", in order
  std::vector<std::string> systemDefaults;  // XScreenSaver's app-defaults files; the first found counts
  // Runs each time the new file is written and is about to replace the old
  // one: the moment another program may change the file.
  std::function<void()> beforeReplace;
};
int InstallScreensaver(const ScreensaverInstall& install);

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
