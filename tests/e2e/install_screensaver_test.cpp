// vimba --install-screensaver run as a user runs it, on a home folder of the
// test's own: an existing ~/.xscreensaver reached through a symbolic link
// gains the line and keeps the rest, its permissions and the link; a second
// run changes nothing; what is no preferences file is refused at once. The
// daemon reading the result is the screensaver's end-to-end test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;

// An existing file as xscreensaver-settings writes it.
const std::string kPrefs =
    "# XScreenSaver Preferences File\n"
    "mode:\t\tone\n"
    "selected:\t1\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "\t\t\t\tqix --root\t\t\t\t    \\n\\\n"
    "\n"
    "pointerHysteresis:\t10\n";

test::RunResult Install(const std::string& home, bool unprivileged = false) {
  // PATH leads to no vimba: the built program is added by its full path.
  return test::RunVimba({.args = {"--install-screensaver"},
                         .env = {{"HOME", home}, {"PATH", "/usr/bin:/bin"}},
                         .unprivileged = unprivileged});
}

TEST(InstallScreensaverE2E, AddsTheLineThroughTheLinkAndOnlyOnce) {
  const test::TempDir temp;
  const std::string& home = temp.path();
  fs::create_directory(home + "/dotfiles");
  std::string target = home + "/dotfiles/xscreensaver";
  std::ofstream(target) << kPrefs;
  chmod(target.c_str(), 0600);
  fs::create_symlink("dotfiles/xscreensaver", home + "/.xscreensaver");

  test::RunResult run = Install(home);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string line = fs::canonical(VIMBA_BINARY).string() + " --root";
  EXPECT_EQ(run.out, "vimba: added \"" + line + "\" to the screensavers in " + home +
                         "/.xscreensaver\nPick \"Vimba\" in xscreensaver-settings; a running "
                         "XScreenSaver reads the file again by itself.\n");
  EXPECT_TRUE(fs::is_symlink(home + "/.xscreensaver"));
  std::string after = test::ReadWholeFile(target);
  std::string want = kPrefs;
  want.insert(want.find("\n\npointerHysteresis") + 1, "\t\t\t\t" + line + " \\n\n");
  EXPECT_EQ(after, want);
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(home + "/dotfiles"), fs::directory_iterator()), 1)
      << "a hidden file is left";

  test::RunResult again = Install(home);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "vimba: " + home + "/.xscreensaver already lists Vimba (\"" + line +
                           "\"); nothing changed\n");
  EXPECT_EQ(test::ReadWholeFile(target), after);
}

// A FIFO (which a careless reader would wait on forever), a folder, a file
// far too large, and a home the user may not write in: one line on
// standard error, status 2, nothing changed.
TEST(InstallScreensaverE2E, WhatIsNoPreferencesFileIsRefused) {
  struct Case {
    const char* what;
    void (*make)(const std::string& prefs);
    const char* says;
    bool unprivileged = false;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
      {"2 MB", [](const std::string& p) { std::ofstream(p) << std::string(2 << 20, '!'); },
       "larger than 1 MB"},
      {"a home nobody may write in", [](const std::string&) {}, "Permission denied", true},
  };
  for (const Case& c : cases) {
    if (c.unprivileged && geteuid() != 0) continue;  // run as nobody only by root
    const test::TempDir temp;
    const std::string& home = temp.path();
    chmod(home.c_str(), 0755);
    std::string prefs = home + "/.xscreensaver";
    c.make(prefs);
    auto started = std::chrono::steady_clock::now();
    test::RunResult run = Install(home, c.unprivileged);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.what;
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(run.err.rfind("vimba: '" + prefs + "': cannot add vimba to the screensavers: ", 0), 0u)
        << c.what << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what;
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()),
              c.unprivileged ? 0 : 1)
        << c.what;
  }
}

}  // namespace
}  // namespace vimba
