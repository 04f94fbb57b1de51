// XScreenSaver's list of hacks: read as the daemon reads its files, and
// vimba added at its end with every other line kept; the command that names
// this program for the daemon.
#include "platform/screensaver/screensaver_list.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/screensaver/install_screensaver.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;

// A file as xscreensaver-settings writes it: each list line ends in "\n"
// and a backslash, a blank line ends the list.
constexpr std::string_view kSettingsFile =
    "# XScreenSaver Preferences File\n"
    "mode:\t\tone\n"
    "selected:\t2\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "  \"Qix (solid)\" \tqix -root -solid   -segments 100\t    \\n\\\n"
    "  GL:\t\t\t\tglmatrix --root\t\t\t    \\n\\\n"
    "\t\t\t\txmatrix --root  -mode 'a  b'\t\t\t    \\n\\\n"
    "\n"
    "pointerHysteresis:\t10\n";

// The system defaults: the list under "*programs", its last line without
// a backslash.
constexpr std::string_view kSystemDefaults =
    "! XScreenSaver's defaults\n"
    "*mode:\t\t\trandom\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsquirtorus --root\t\t\t    \\n\n"
    "\n"
    "*hacks.antinspect.name:     Ant Inspect\n";

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The hacks of the last "programs" entry of a user's file.
std::vector<ScreenHack> UserHacks(std::string_view text) {
  std::vector<ScreenHack> hacks;
  for (const PrefsEntry& entry : ReadPrefsEntries(text)) {
    if (strcasecmp(entry.key.c_str(), "programs") == 0) hacks = ReadHacks(entry.value);
  }
  return hacks;
}

std::vector<std::string> Names(const std::vector<ScreenHack>& hacks) {
  std::vector<std::string> names;
  names.reserve(hacks.size());
  for (const ScreenHack& hack : hacks) names.push_back(HackName(hack));
  return names;
}

TEST(ScreensaverList, ReadsTheListAsTheDaemonDoes) {
  std::vector<PrefsEntry> entries = ReadPrefsEntries(kSettingsFile);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].key, "mode");
  EXPECT_EQ(entries[0].value, "one");
  EXPECT_EQ(entries[2].key, "programs");
  EXPECT_EQ(entries[2].firstLine, 4u);
  EXPECT_EQ(entries[2].lastLine, 10u);  // the blank line that ends the list
  EXPECT_EQ(entries[3].key, "pointerHysteresis");
  EXPECT_EQ(entries[3].firstLine, 11u);

  std::vector<ScreenHack> hacks = ReadHacks(entries[2].value);
  ASSERT_EQ(hacks.size(), 5u);
  EXPECT_EQ(hacks[0].command, "maze --root");
  EXPECT_TRUE(hacks[0].enabled);
  EXPECT_FALSE(hacks[1].enabled);
  EXPECT_EQ(hacks[1].visual, "GL");
  EXPECT_EQ(hacks[1].command, "superquadrics --root");
  EXPECT_EQ(hacks[2].command, "qix -root -solid -segments 100");  // blanks squeezed
  EXPECT_EQ(hacks[4].command, "xmatrix --root -mode 'a  b'");     // up to the quote
  EXPECT_EQ(Names(hacks), (std::vector<std::string>{"Maze", "Superquadrics", "Qix (solid)",
                                                      "GLMatrix", "XMatrix"}));
  EXPECT_EQ(HackName({.command = "/home/me/build/vimba --root --fps 30"}), "Vimba");
  EXPECT_EQ(HackName({.command = "MyHack -root"}), "MyHack");
}

// A backslash joins the next line only at the end of a line, and only once
// the joined text has two characters; comments join too.
TEST(ScreensaverList, LineEndsAndEscapes) {
  std::vector<PrefsEntry> entries = ReadPrefsEntries(
      "a: one \\\n two\\tthree\n"
      "! comment \\\n"
      "b: hidden in the comment\n"
      "\\\n"
      "c:\\\\n\n"
      "no colon\n"
      "d: last\\");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].value, "one  two\tthree");
  EXPECT_EQ(entries[0].lastLine, 1u);
  EXPECT_EQ(entries[1].key, "c");
  EXPECT_EQ(entries[1].value, "\\n");
  EXPECT_EQ(entries[2].key, "d");
  EXPECT_EQ(entries[2].value, "last");
}

// Each way a file can hold its list: vimba lands at its end, the lines
// before and after stay as they were, and only the list's last line with
// text gains the line end it needs.
TEST(ScreensaverList, AddsTheHackAtTheEndKeepingEveryOtherLine) {
  struct Case {
    const char* what;
    std::string user;
    std::vector<std::string> hacksBefore;
    std::size_t changedLine;  // the one line that may change
  };
  const Case cases[] = {
      {"as the settings write it", std::string(kSettingsFile),
       {"Maze", "Superquadrics", "Qix (solid)", "GLMatrix", "XMatrix"}, 9},
      {"the list on one line", "mode: one\nprograms: maze --root\nlock: False\n", {"Maze"}, 1},
      {"the last line without a line end", "programs: maze --root \\n\\\n  qix --root", {"Maze", "Qix"}, 1},
      {"an empty list", "programs:\ntimeout: 0:10:00\n", {}, 0},
      {"Programs in capitals, twice: the last counts",
       "programs: maze --root\nPrograms: qix --root \\\n  -solid\n", {"Qix"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HackAdded added = AddHack({.user = c.user, .system = kSystemDefaults}, "vimba --root", "Vimba", false);
    ASSERT_FALSE(added.listed);
    std::vector<std::string> want = c.hacksBefore;
    want.emplace_back("Vimba");
    std::vector<ScreenHack> hacks = UserHacks(added.text);
    EXPECT_EQ(Names(hacks), want);
    EXPECT_EQ(hacks.back().command, "vimba --root");
    EXPECT_TRUE(hacks.back().enabled);
    // The new text is the old one with one line inserted after the changed one.
    std::vector<std::string> before = Lines(c.user), after = Lines(added.text);
    ASSERT_EQ(after.size(), before.size() + 1);
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (i == c.changedLine) continue;
      EXPECT_EQ(after[i < c.changedLine ? i : i + 1], before[i]) << "line " << i + 1;
    }
    // The other entries read as before.
    for (const PrefsEntry& entry : ReadPrefsEntries(added.text)) {
      if (entry.key == "mode") {
        EXPECT_EQ(entry.value, "one");
      } else if (entry.key == "lock") {
        EXPECT_EQ(entry.value, "False");
      }
    }
  }
  // In xscreensaver's own layout, the line before the new one is unchanged too.
  EXPECT_EQ(Lines(AddHack({.user = kSettingsFile}, "vimba --root", "Vimba", false).text)[9],
            Lines(kSettingsFile)[9]);
}

// Without a file, or without a list in it, the daemon shows the system's
// list: the new file has that list, vimba at its end, and nothing else.
TEST(ScreensaverList, WithoutAListTheSystemsIsCopied) {
  HackAdded made = AddHack({.system = kSystemDefaults, .systemPath = "/etc/X11/app-defaults/XScreenSaver"},
                           "vimba --root", "Vimba", false);
  ASSERT_FALSE(made.listed);
  EXPECT_NE(made.text.find("from /etc/X11/app-defaults/XScreenSaver"), std::string::npos);
  std::vector<ScreenHack> hacks = UserHacks(made.text);
  EXPECT_EQ(Names(hacks), (std::vector<std::string>{"Maze", "Noseguy", "Squirtorus", "Vimba"}));
  EXPECT_FALSE(hacks[1].enabled);
  EXPECT_EQ(hacks[2].visual, "GL");
  std::vector<PrefsEntry> entries = ReadPrefsEntries(made.text);
  ASSERT_EQ(entries.size(), 1u) << "only the list";

  HackAdded added = AddHack({.user = "lock: True", .system = kSystemDefaults}, "vimba --root", "Vimba", false);
  EXPECT_EQ(Lines(added.text).front(), "lock: True");
  EXPECT_EQ(Names(UserHacks(added.text)), (std::vector<std::string>{"Maze", "Noseguy", "Squirtorus", "Vimba"}));

  HackAdded bare = AddHack({}, "vimba --root", "Vimba", false);
  EXPECT_EQ(Names(UserHacks(bare.text)), std::vector<std::string>{"Vimba"});
}

// A list that has vimba already, by any path, switched off, by its quoted
// name, or in the system's list (which the daemon adds to the user's), is
// left alone; a command that needs its name in quotes gets it.
TEST(ScreensaverList, AHackOfTheSameNameIsNotAddedAgain) {
  struct Case {
    std::string user, system, listed;
    bool enabled;
  };
  const Case cases[] = {
      {"programs: maze --root \\n vimba --root", "", "vimba --root", true},
      {"programs: /home/me/vimba/build/vimba --root --fps 30", "", "/home/me/vimba/build/vimba --root --fps 30", true},
      {"programs: - VIMBA --root", "", "VIMBA --root", false},
      {"programs: \"Vimba\" '/my games/vimba' --root", "", "'/my games/vimba' --root", true},
      {"programs: maze --root", "*programs: vimba --root", "vimba --root", true},
  };
  for (const Case& c : cases) {
    HackAdded added = AddHack({.user = c.user, .system = c.system}, "vimba --root", "Vimba", false);
    ASSERT_TRUE(added.listed) << c.user;
    EXPECT_EQ(added.listed->command, c.listed);
    EXPECT_EQ(added.listed->enabled, c.enabled);
    EXPECT_EQ(added.text, "");
  }
  HackAdded quoted = AddHack({.user = "programs: maze --root\n"}, "'/my games/vi\\mba' --root", "Vimba", true);
  std::vector<ScreenHack> hacks = UserHacks(quoted.text);
  ASSERT_EQ(hacks.size(), 2u);
  EXPECT_EQ(hacks[1].name, "Vimba");
  EXPECT_EQ(hacks[1].command, "'/my games/vi\\mba' --root");
}

// "vimba --root" only where the daemon, looking in its hack folder and then
// PATH, would find this very program under that name.
TEST(ScreensaverList, TheCommandNamesThisProgram) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  for (const char* sub : {"/bin", "/hacks", "/other", "/empty", "/with space"}) fs::create_directory(dir + sub);
  std::string self = dir + "/bin/vimba";
  std::ofstream(self) << "#!/bin/sh\n";
  std::ofstream(dir + "/other/vimba") << "#!/bin/sh\n";
  fs::copy_file(self, dir + "/with space/vimba");
  for (const char* file : {"/bin/vimba", "/other/vimba", "/with space/vimba"}) {
    chmod((dir + file).c_str(), 0755);
  }
  fs::create_symlink(self, dir + "/hacks/vimba");

  EXPECT_EQ(ChooseHackCommand(self, {dir + "/empty", dir + "/bin"}).command, "vimba --root");
  EXPECT_EQ(ChooseHackCommand(self, {dir + "/hacks", dir + "/other"}).command, "vimba --root");
  HackCommand other = ChooseHackCommand(self, {dir + "/other", dir + "/bin"});
  EXPECT_EQ(other.command, self + " --root");
  EXPECT_TRUE(other.plainName);
  EXPECT_EQ(ChooseHackCommand(self, {}).command, self + " --root");
  HackCommand spaced = ChooseHackCommand(dir + "/with space/vimba", {});
  EXPECT_EQ(spaced.command, "'" + dir + "/with space/vimba' --root");
  EXPECT_FALSE(spaced.plainName);
  EXPECT_EQ(ChooseHackCommand("/it's/vimba", {}).command, "'/it'\\''s/vimba' --root");
  EXPECT_EQ(ChooseHackCommand("/a\nb/vimba", {}).command, "");
}

}  // namespace
}  // namespace vimba
