#include "platform/process/program_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vimba {
namespace {

TEST(ProgramFolders, TheDataFolderRelativeToTheExecutableThenItsOwnFolder) {
  struct Case {
    std::string executable, dataFromBin;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"/usr/bin/vimba", "../share/vimba", {"/usr/share/vimba", "/usr/bin"}},
      {"/opt/x/bin/vimba", "../share/vimba", {"/opt/x/share/vimba", "/opt/x/bin"}},
      {"/usr/games/vimba", "../share/games/vimba", {"/usr/share/games/vimba", "/usr/games"}},
      {"/vimba", "../share/vimba", {"/share/vimba", "/"}},
      {"/home/me/build/vimba", "data/", {"/home/me/build/data", "/home/me/build"}},
      // The system gave no usable path: only the current directory is searched.
      {"", "../share/vimba", {}},
      {"vimba", "../share/vimba", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgramFolders(c.executable, c.dataFromBin), c.folders) << c.executable;
  }
}

TEST(ProgramFolders, TheRunningExecutableIsFound) {
  std::string self = ExecutablePath();
  EXPECT_TRUE(std::filesystem::equivalent(self, "/proc/self/exe")) << self;
  EXPECT_EQ(InstalledProgramFolders().back(), std::filesystem::path(self).parent_path().string());
}

}  // namespace
}  // namespace vimba
