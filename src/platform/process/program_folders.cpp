#include "platform/process/program_folders.h"

#include <unistd.h>

#include <filesystem>

// The data folder relative to the folder the executable is installed in
// ("../share/games/vimba" for games/ and share/games/vimba/); the build sets
// it from its install layout.
#ifndef VIMBA_DATA_FROM_BIN
#error "the build names the data folder relative to the executable"
#endif

namespace vimba {

std::vector<std::string> ProgramFolders(const std::string& executable,
                                        const std::string& dataFromBin) {
  std::filesystem::path exe(executable);
  if (!exe.is_absolute() || !exe.has_parent_path()) return {};
  std::filesystem::path bin = exe.parent_path();
  std::filesystem::path data = (bin / dataFromBin).lexically_normal();
  std::string dataText = data.string();
  if (dataText.size() > 1 && dataText.back() == '/') dataText.pop_back();
  return {dataText, bin.string()};
}

std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> InstalledProgramFolders() {
  return ProgramFolders(ExecutablePath(), VIMBA_DATA_FROM_BIN);
}

}  // namespace vimba
