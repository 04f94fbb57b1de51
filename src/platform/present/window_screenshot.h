// The screenshot key: the current screen as an indexed PNG in the current
// directory, named by the date, the time and the frame number, never
// overwriting a file that is already there. Where the current directory
// cannot be written, the user's pictures folder takes it, else the home
// folder.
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

// The folders the screenshot key tries, in order: the current directory, the
// user's pictures folder ($XDG_PICTURES_DIR from the environment, else as
// user-dirs.dirs names it, else ~/Pictures) and the home folder; those that
// exist, each once, as absolute paths (the current directory as "." when its
// path cannot be known).
std::vector<std::string> ScreenshotFolders();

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
