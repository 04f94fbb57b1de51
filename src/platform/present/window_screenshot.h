// The screenshot key: the current screen as an indexed PNG in the current
// directory, named by the date, the time and the frame number, never
// overwriting a file that is already there. Where the current directory
// cannot be written, the user's pictures folder takes it, else the home
// folder. A program started from a menu (no terminal, the home folder its
// current directory) saves in the pictures folder first.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/display.h"

namespace vimba {

// "vimba-YYYYMMDD-HHMMSS-frameN" for the local time `when`.
std::string ScreenshotStem(const std::tm& when, std::uint64_t frame);

// Writes `picture` into `directory` as STEM.png, or STEM-2.png, STEM-3.png...
// when that name is taken. Returns the name written, or an empty string with
// the reason in `error`.
std::string SaveNewScreenshot(const std::string& directory, const std::string& stem,
                              const Picture& picture, std::uint32_t seed, std::uint64_t frame,
                              std::string& error);

// Where the run was started, as far as the screenshot key is concerned.
struct ScreenshotStart {
  std::string current;    // the current directory; "." when its path cannot be known
  std::string pictures;   // the user's pictures folder; empty when there is none
  std::string home;       // the home folder; empty when HOME is not set
  bool fromMenu = false;  // started without a terminal in the home folder
};

// This run's: the current directory, the pictures folder ($XDG_PICTURES_DIR
// from the environment, else as user-dirs.dirs names it, else ~/Pictures),
// $HOME, and whether it was started from a menu (StartedFromMenu).
ScreenshotStart ThisRunsScreenshotStart();

// A desktop's menu, launcher or file manager starts a program with neither
// standard input nor standard output on a terminal, in the home folder:
// there the current directory is no choice of the user's. `current` and
// `home` name the same folder also through a symbolic link.
bool StartedFromMenu(bool inputIsTerminal, bool outputIsTerminal, const std::string& current,
                     const std::string& home);

// The folders the screenshot key tries, in order: the current directory, the
// pictures folder and the home folder (from a menu, the pictures folder
// first); those that exist, each once, the current directory as it is given.
std::vector<std::string> ScreenshotFolders(const ScreenshotStart& start);

// The pictures folder that a user-dirs.dirs file's XDG_PICTURES_DIR line
// names ("$HOME/..." or an absolute path); empty when there is none.
std::string PicturesFolderIn(std::string_view userDirs, const std::string& home);

// Saves into the first of `folders` that takes the file (SaveNewScreenshot).
// `path` is what was written, empty when no folder took it; `failures` says
// why each folder before (or every folder) did not, "FOLDER: REASON" joined
// by "; ".
struct SavedScreenshot {
  std::string path;
  std::string failures;
};
SavedScreenshot SaveScreenshotInFirstFolder(const std::vector<std::string>& folders, const std::string& stem,
                                            const Picture& picture, std::uint32_t seed, std::uint64_t frame);

}  // namespace vimba
