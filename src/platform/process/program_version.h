// The program's name and version, as --version, the manual page, the
// package and the screenshots' metadata give them: the version is the
// build's, CMake's project version, and nowhere else written by hand.
#pragma once

#include <string>

namespace vimba {

// "vimba 1.0.0".
std::string ProgramAndVersion();

}  // namespace vimba
