// vimba --install-screensaver run as a user runs it, on a home folder of the
// test's own: an existing ~/.xscreensaver reached through a symbolic link
// gains the line and keeps the rest, its permissions and the link; a second
// run changes nothing; what is no preferences file is refused at once, and
// so is a file that is not the user's (another user's, or one a link leads
// to outside the home folder), left as it was with its owner. The daemon
// reading the result is the screensaver's end-to-end test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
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
  EXPECT_EQ(run.out, "vimba: added '" + line + "' to the screensavers in '" + home +
                         "/.xscreensaver'\nPick \"Vimba\" in xscreensaver-settings; a running "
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
  EXPECT_EQ(again.out, "vimba: '" + home + "/.xscreensaver' already lists Vimba ('" + line +
                           "'); nothing changed\n");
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

// A file's owner, group, permission bits and content.
struct FileState {
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::string content;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, info.st_mode & 07777, test::ReadWholeFile(path)};
}

std::ostream& operator<<(std::ostream& out, const FileState& s) {
  return out << s.owner << ":" << s.group << " " << std::oct << s.mode << std::dec << " (" << s.content.size()
             << " bytes)";
}

// The entries of a folder and of every folder in it.
std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.insert(fs::relative(entry.path(), dir).string());
  }
  return names;
}

// Run by root with HOME at `base`/home: ~/.xscreensaver leads (or is) a file
// that `make` places, in the home folder or outside it, in `base`/outside.
// A file that is not the user's is refused with one line and status 2, and
// left as it was, owner and all; the user's own is replaced keeping its
// owner, group and mode, through whatever links lead to it within the home.
TEST(InstallScreensaverE2E, OnlyTheUsersOwnFileIsReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make files of other users";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* what;
    // Places the file and the links; returns the file's path.
    std::string (*make)(const std::string& home, const std::string& outside);
    const char* says;  // the reason refused, or nullptr: replaced
  };
  const Case cases[] = {
      {"a link to another user's private file",
       [](const std::string& home, const std::string&) {
         fs::create_directory(home + "/dotfiles");
         std::string file = home + "/dotfiles/xscreensaver";
         std::ofstream(file) << kPrefs;
         chown(file.c_str(), kNobody, kNobody);
         chmod(file.c_str(), 0600);
         fs::create_symlink("dotfiles/xscreensaver", home + "/.xscreensaver");
         return file;
       },
       "it belongs to another user (nobody)"},
      {"another user's file itself",
       [](const std::string& home, const std::string&) {
         std::string file = home + "/.xscreensaver";
         std::ofstream(file) << kPrefs;
         chown(file.c_str(), kNobody, 0);
         chmod(file.c_str(), 0664);
         return file;
       },
       "it belongs to another user (nobody)"},
      {"a link to a system file outside the home",
       [](const std::string& home, const std::string& outside) {
         std::string file = outside + "/XScreenSaver";
         std::ofstream(file) << kPrefs;
         chmod(file.c_str(), 0644);
         fs::create_symlink(file, home + "/.xscreensaver");
         return file;
       },
       "it leads out of the home folder, to '"},
      {"a link through a link and '..' out of the home",
       [](const std::string& home, const std::string& outside) {
         std::string file = outside + "/xscreensaver";
         std::ofstream(file) << kPrefs;
         fs::create_directory(home + "/dotfiles");
         fs::create_symlink("../../outside/xscreensaver", home + "/dotfiles/xscreensaver");
         fs::create_symlink("dotfiles/xscreensaver", home + "/.xscreensaver");
         return file;
       },
       "it leads out of the home folder, to '"},
      {"a link to a file not yet made outside the home",
       [](const std::string& home, const std::string& outside) {
         fs::create_symlink(outside + "/new", home + "/.xscreensaver");
         return outside + "/new";
       },
       "it leads out of the home folder, to '"},
      {"an own file with another group",
       [](const std::string& home, const std::string&) {
         std::string file = home + "/.xscreensaver";
         std::ofstream(file) << kPrefs;
         chown(file.c_str(), 0, kNobody);
         chmod(file.c_str(), 0640);
         return file;
       },
       nullptr},
      {"an own file by its real path, in a home reached through a link",
       [](const std::string& home, const std::string& outside) {
         // `home` is the link (see below); the file is in the folder it leads to.
         std::string real = outside + "/../real-home";
         std::string file = fs::weakly_canonical(real).string() + "/dotfiles/xscreensaver";
         fs::create_directories(real + "/dotfiles");
         std::ofstream(file) << kPrefs;
         chmod(file.c_str(), 0600);
         fs::create_symlink(file, real + "/.xscreensaver");
         fs::remove(home);
         fs::create_directory_symlink("real-home", home);
         return file;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempDir temp;
    const std::string& base = temp.path();
    std::string home = base + "/home", outside = base + "/outside";
    fs::create_directory(home);
    fs::create_directory(outside);
    std::string file = c.make(home, outside);
    FileState before = StateOf(file);
    std::set<std::string> tree = Tree(base);

    test::RunResult run = Install(home);
    const std::string prefs = home + "/.xscreensaver";
    if (c.says != nullptr) {
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind("vimba: '" + prefs + "': cannot add vimba to the screensavers: " + c.says, 0), 0u)
          << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(StateOf(file), before);
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      FileState after = StateOf(file);
      EXPECT_EQ(after.owner, before.owner);
      EXPECT_EQ(after.group, before.group);
      EXPECT_EQ(after.mode, before.mode);
      EXPECT_NE(after.content.find(" --root \\n\n\npointerHysteresis"), std::string::npos) << after.content;
    }
    EXPECT_EQ(Tree(base), tree) << "a file was made or removed";
  }
}

}  // namespace
}  // namespace vimba
