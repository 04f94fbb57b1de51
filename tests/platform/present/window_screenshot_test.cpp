#include "platform/present/window_screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "support/png_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

class WindowScreenshot : public testing::Test {
 protected:
  void SetUp() override {
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7);
    registers[3 * 7 + 1] = 40;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  const test::TempDir temp;
  const std::string& dir = temp.path();
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(8 * 6);
  std::vector<std::uint8_t> registers = std::vector<std::uint8_t>(256 * 3, 0);
  Picture Pic() const { return {8, 6, indices.data(), registers.data()}; }
};

TEST_F(WindowScreenshot, NameCarriesDateTimeAndFrame) {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 3;
  when.tm_min = 4;
  when.tm_sec = 5;
  EXPECT_EQ(ScreenshotStem(when, 77), "vimba-20260102-030405-frame77");
}

// Two presses in the same second of the same frame, and a file of that name
// already there: nothing is overwritten, every picture gets its own name.
TEST_F(WindowScreenshot, NeverOverwritesAndLeavesNoScratchFile) {
  std::ofstream(dir + "/shot.png") << "keep me";
  std::string error;
  EXPECT_EQ(SaveNewScreenshot(dir, "shot", Pic(), 5, 9, error), dir + "/shot-2.png") << error;
  EXPECT_EQ(SaveNewScreenshot(dir, "shot", Pic(), 5, 9, error), dir + "/shot-3.png") << error;
  EXPECT_EQ(Files(), (std::vector<std::string>{"shot-2.png", "shot-3.png", "shot.png"}));
  std::ifstream kept(dir + "/shot.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  test::ReadPng png = test::ReadPngFile(dir + "/shot-3.png");
  ASSERT_EQ(png.width, 8);
  EXPECT_EQ(png.indices, indices);
  EXPECT_EQ(png.palette[7].green, 162);  // 40 << 2 | 40 >> 4
  EXPECT_EQ(png.texts["Frame"], "9");
}

TEST_F(WindowScreenshot, UnwritableDirectoryGivesAReason) {
  std::string error;
  EXPECT_EQ(SaveNewScreenshot(dir + "/missing", "shot", Pic(), 5, 9, error), "");
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(Files().empty());
}

// The pictures folder as user-dirs.dirs names it: relative to $HOME or
// absolute; anything else names none.
TEST(PicturesFolder, AsUserDirsNamesIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/u/Bilder"},
      {"  XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/u"},
      {"XDG_PICTURES_DIR=\"Pictures\"\n", ""},     // neither absolute nor under $HOME
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},  // no closing quote
      {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
      {"", ""},
  };
  for (const auto& [text, folder] : cases) EXPECT_EQ(PicturesFolderIn(text, "/home/u"), folder) << text;
}

// A folder that cannot take the file is passed over for the next one, and
// the reason is kept; no folder at all is a failure with the reasons.
TEST_F(WindowScreenshot, TheFirstFolderThatTakesTheFileHasIt) {
  std::filesystem::create_directory(dir + "/second");
  SavedScreenshot saved = SaveScreenshotInFirstFolder({dir + "/gone", dir + "/second"}, "shot", Pic(), 5, 9);
  EXPECT_EQ(saved.path, dir + "/second/shot.png");
  EXPECT_EQ(saved.failures, "'" + dir + "/gone': No such file or directory");
  saved = SaveScreenshotInFirstFolder({dir + "/gone"}, "shot", Pic(), 5, 9);
  EXPECT_EQ(saved.path, "");
  EXPECT_NE(saved.failures, "");
}

// Started from a menu (no terminal, the home folder as the current
// directory), F12 saves in the pictures folder first; from a terminal, in
// the current directory first. Each folder once, missing ones left out.
TEST_F(WindowScreenshot, FromAMenuThePicturesFolderComesFirst) {
  const std::string home = dir + "/home", pictures = home + "/Pictures", work = dir + "/work";
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(work);
  struct Case {
    const char* what;
    ScreenshotStart start;
    std::vector<std::string> folders;
  };
  const Case cases[] = {
      {"from a menu", {home, pictures, home, true}, {pictures, home}},
      {"from a terminal in the home folder", {home, pictures, home, false}, {home, pictures}},
      {"from a terminal in another folder", {work, pictures, home, false}, {work, pictures, home}},
      {"from a menu, the pictures folder named with a slash", {home, pictures + "/", home + "/", true},
       {pictures, home}},
      {"from a menu without a pictures folder", {home, home + "/Bilder", home, true}, {home}},
      {"the pictures folder is the home folder", {home, home, home, true}, {home}},
      {"no HOME", {work, "", "", false}, {work}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenshotFolders(c.start), c.folders) << c.what;
}

// A menu's start: neither standard input nor standard output a terminal, and
// the current directory the home folder, by any path.
TEST_F(WindowScreenshot, AMenuStartsWithoutATerminalInTheHomeFolder) {
  const std::string home = dir + "/home", work = dir + "/work";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(work);
  std::filesystem::create_directory_symlink(home, dir + "/link");
  struct Case {
    const char* what;
    std::string current, home;
    bool input, output;
    bool fromMenu;
  };
  const Case cases[] = {
      {"no terminal, in the home folder", home, home, false, false, true},
      {"the home folder through a link", dir + "/link", home, false, false, true},
      {"HOME with a trailing slash", home, home + "/", false, false, true},
      {"typed in a terminal", home, home, true, true, false},
      {"output to a terminal", home, home, false, true, false},
      {"input from a terminal", home, home, true, false, false},
      {"no terminal, in another folder", work, home, false, false, false},
      {"no HOME", home, "", false, false, false},
      {"a HOME that does not exist", home, dir + "/gone", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartedFromMenu(c.input, c.output, c.current, c.home), c.fromMenu) << c.what;
  }
}

}  // namespace
}  // namespace vimba
