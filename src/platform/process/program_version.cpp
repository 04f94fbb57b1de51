#include "platform/process/program_version.h"

namespace vimba {

// VIMBA_VERSION comes from the build (src/CMakeLists.txt).
std::string ProgramAndVersion() { return "vimba " VIMBA_VERSION; }

}  // namespace vimba
