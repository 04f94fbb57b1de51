// The installed program's own folders, found from the executable's path, so
// that a tree installed or unpacked anywhere, and the build tree, find the
// program's data files from any current directory.
#pragma once

#include <string>
#include <vector>

namespace vimba {

// The folders to look in for data files after the current directory: the
// data folder (`dataFromBin`, relative to the executable's folder) and then
// the executable's own folder. None when `executable` is not an absolute path.
std::vector<std::string> ProgramFolders(const std::string& executable,
                                        const std::string& dataFromBin);

// The running executable's absolute path (symbolic links resolved), or empty
// when the system does not say.
std::string ExecutablePath();

// ProgramFolders of the running executable, with the data folder of the
// layout the build installs.
std::vector<std::string> InstalledProgramFolders();

}  // namespace vimba
