#include "platform/record/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

void Write(const OutputFile& file, const std::string& text) {
  ASSERT_EQ(write(file.Descriptor(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Each case runs with an unnamed file and with the hidden name used where
// the file system has no unnamed files.
class OutputFileTest : public testing::TestWithParam<bool> {
 protected:
  bool Unnamed() const { return GetParam(); }
  const test::TempDir temp;
  const std::string& dir = temp.path();
};

TEST_P(OutputFileTest, TheOldFileStaysUntilTheNewOneIsComplete) {
  std::string path = dir + "/out.gif";
  std::ofstream(path) << "OLD";
  chmod(path.c_str(), 0640);
  std::string error;
  OutputFile file;
  ASSERT_TRUE(file.Create(path, error, Unnamed())) << error;
  EXPECT_TRUE(file.ReplacesAFile());
  Write(file, "NEW CONTENT");
  EXPECT_EQ(file.Size(), 11u);
  EXPECT_EQ(test::ReadWholeFile(path), "OLD");  // nothing changed while writing
  // Unnamed, nothing shows; named, one hidden name beside it.
  EXPECT_EQ(Entries(dir).size(), Unnamed() ? 1u : 2u);
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(test::ReadWholeFile(path), "NEW CONTENT");
  EXPECT_EQ(ModeOf(path), 0640u);  // the replaced file's permission bits
  EXPECT_EQ(Entries(dir), std::set<std::string>{"out.gif"});
}

TEST_P(OutputFileTest, ADiscardedFileLeavesNothing) {
  std::string old = dir + "/old.png";
  std::ofstream(old) << "OLD";
  for (const std::string& path : {old, dir + "/new.png"}) {
    std::string error;
    {
      OutputFile file;
      ASSERT_TRUE(file.Create(path, error, Unnamed())) << error;
      Write(file, "PARTIAL");
      if (path == old) file.Discard();  // the other goes with the object
    }
  }
  EXPECT_EQ(Entries(dir), std::set<std::string>{"old.png"});
  EXPECT_EQ(test::ReadWholeFile(old), "OLD");
}

TEST_P(OutputFileTest, ANewFileGetsTheUsualPermissions) {
  mode_t mask = umask(027);
  std::string path = dir + "/new.png";
  std::string error;
  OutputFile file;
  ASSERT_TRUE(file.Create(path, error, Unnamed())) << error;
  EXPECT_FALSE(file.ReplacesAFile());
  ASSERT_TRUE(file.Commit(error)) << error;
  umask(mask);
  EXPECT_EQ(ModeOf(path), 0640u);
}

// A symlink is followed: the file it leads to is replaced (or made), the
// link stays.
TEST_P(OutputFileTest, SymlinksAreFollowed) {
  fs::create_directory(dir + "/real");
  std::ofstream(dir + "/real/target.gif") << "OLD";
  fs::create_symlink("real/target.gif", dir + "/link.gif");
  fs::create_symlink("link.gif", dir + "/link2.gif");     // a chain
  fs::create_symlink("real/absent.gif", dir + "/dangling.gif");
  for (const char* name : {"/link2.gif", "/dangling.gif"}) {
    std::string error;
    OutputFile file;
    ASSERT_TRUE(file.Create(dir + name, error, Unnamed())) << error;
    Write(file, "NEW");
    ASSERT_TRUE(file.Commit(error)) << error;
  }
  EXPECT_TRUE(fs::is_symlink(dir + "/link.gif"));
  EXPECT_TRUE(fs::is_symlink(dir + "/link2.gif"));
  EXPECT_TRUE(fs::is_symlink(dir + "/dangling.gif"));
  EXPECT_EQ(test::ReadWholeFile(dir + "/real/target.gif"), "NEW");
  EXPECT_EQ(test::ReadWholeFile(dir + "/real/absent.gif"), "NEW");
  EXPECT_EQ(Entries(dir + "/real"), (std::set<std::string>{"absent.gif", "target.gif"}));
}

// Root replaces another user's file as theirs: owner, group and mode, the
// set-group-id bit too (which a change of owner would clear).
TEST_P(OutputFileTest, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
  struct Case {
    uid_t owner;
    gid_t group;
    mode_t mode;
  };
  constexpr uid_t kNobody = 65534;
  for (const Case& c : {Case{kNobody, kNobody, 0600}, Case{0, kNobody, 0640}, Case{kNobody, 0, 02750}}) {
    std::string path = dir + "/theirs.gif";
    std::ofstream(path) << "OLD";
    ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    std::string error;
    OutputFile file;
    ASSERT_TRUE(file.Create(path, error, Unnamed())) << error;
    Write(file, "NEW");
    ASSERT_TRUE(file.Commit(error)) << error;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.owner) << std::oct << c.mode;
    EXPECT_EQ(info.st_gid, c.group) << std::oct << c.mode;
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(test::ReadWholeFile(path), "NEW");
  }
  EXPECT_EQ(Entries(dir), std::set<std::string>{"theirs.gif"});
}

// A user who may not give a file away replaces one as before: the new file
// is theirs, with the old one's mode.
TEST_P(OutputFileTest, AUserWhoMayNotChangeOwnersStillReplaces) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run a child as nobody";
  fs::permissions(dir, fs::perms::all);
  if (!test::ReachableByNobody(dir + "/x")) GTEST_SKIP() << "nobody cannot reach " << dir;
  std::string path = dir + "/roots.gif";
  std::ofstream(path) << "OLD";
  chmod(path.c_str(), 0666);
  const bool unnamed = Unnamed();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    std::string error;
    OutputFile file;
    bool ok = file.Create(path, error, unnamed) && write(file.Descriptor(), "NEW", 3) == 3 && file.Commit(error);
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_EQ(test::ReadWholeFile(path), "NEW");
}

// ReplaceOnlyIf: a file another program wrote, replaced, made or removed
// after it was stamped is left as that program left it.
TEST_P(OutputFileTest, AFileChangedSinceItWasReadIsNotReplaced) {
  struct Case {
    const char* what;
    void (*change)(const std::string& path);  // what the other program does then
    bool before;                              // a file there when it is stamped
    bool replaced;
  };
  const Case cases[] = {
      {"nothing changed", [](const std::string&) {}, true, true},
      {"nothing made", [](const std::string&) {}, false, true},
      {"written in place, same size",
       [](const std::string& p) { std::ofstream(p, std::ios::in | std::ios::out) << "OTH"; }, true, false},
      {"replaced by a copy",
       [](const std::string& p) {
         std::ofstream(p + ".new") << "OLD";
         fs::rename(p + ".new", p);
       },
       true, false},
      {"made meanwhile", [](const std::string& p) { std::ofstream(p) << "OTHER"; }, false, false},
      {"removed meanwhile", [](const std::string& p) { fs::remove(p); }, true, false},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/prefs";
    fs::remove(path);
    if (c.before) std::ofstream(path) << "OLD";
    struct stat info {};
    FileStamp seen = stat(path.c_str(), &info) == 0 ? StampOf(info) : FileStamp{};
    std::string error;
    OutputFile file;
    ASSERT_TRUE(file.Create(path, error, Unnamed())) << c.what << ": " << error;
    Write(file, "NEW");
    file.ReplaceOnlyIf(seen);
    c.change(path);
    std::string left = test::ReadWholeFile(path);
    EXPECT_EQ(file.Commit(error), c.replaced) << c.what << ": " << error;
    EXPECT_EQ(file.TargetChanged(), !c.replaced) << c.what;
    EXPECT_EQ(test::ReadWholeFile(path), c.replaced ? "NEW" : left) << c.what;
    if (!c.replaced) {
      EXPECT_EQ(error, "another program changed it meanwhile") << c.what;
    }
    EXPECT_EQ(Entries(dir).size(), fs::exists(path) ? 1u : 0u) << c.what << ": a hidden file is left";
  }
}

// The file goes where its directory was found when it was made: a path
// swapped for a link elsewhere meanwhile does not lead it there.
TEST_P(OutputFileTest, TheFileStaysInTheDirectoryItWasMadeIn) {
  fs::create_directory(dir + "/shots");
  fs::create_directory(dir + "/elsewhere");
  std::ofstream(dir + "/elsewhere/x.png") << "THEIRS";
  std::string error;
  OutputFile file;
  ASSERT_TRUE(file.Create(dir + "/shots/x.png", error, Unnamed())) << error;
  Write(file, "NEW");
  fs::rename(dir + "/shots", dir + "/moved");
  fs::create_directory_symlink("elsewhere", dir + "/shots");
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(test::ReadWholeFile(dir + "/moved/x.png"), "NEW");
  EXPECT_EQ(test::ReadWholeFile(dir + "/elsewhere/x.png"), "THEIRS");
  EXPECT_EQ(Entries(dir + "/elsewhere"), std::set<std::string>{"x.png"});
}

std::string HiddenFileName(const testing::TestParamInfo<bool>& unnamed) {
  return unnamed.param ? "Unnamed" : "HiddenName";
}

INSTANTIATE_TEST_SUITE_P(HiddenFiles, OutputFileTest, testing::Values(true, false), HiddenFileName);

TEST(OutputTarget, WhatCannotBeReplacedIsRefusedWithItsReason) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  mkfifo((dir + "/fifo").c_str(), 0644);
  fs::create_directory(dir + "/folder");
  std::ofstream(dir + "/file") << "x";
  fs::create_symlink("fifo", dir + "/to-fifo");
  fs::create_symlink("loop", dir + "/loop");
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {dir + "/fifo", "not a regular file (a FIFO)"},
      {dir + "/to-fifo", "not a regular file (a FIFO)"},
      {dir + "/folder", "not a regular file (a directory)"},
      {"/dev/null", "not a regular file (a character device)"},
      {dir + "/" + std::string(300, 'x') + ".gif", "File name too long"},
      {dir + "/missing/x.gif", "No such file or directory"},
      {dir + "/file/x.gif", "Not a directory"},
      {dir + "/loop", "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    OutputTarget target;
    std::string error;
    EXPECT_FALSE(CheckOutputTarget(c.path, target, error)) << c.path;
    EXPECT_EQ(error, c.reason) << c.path;
    EXPECT_FALSE(CheckOutputFile(c.path, error)) << c.path;
  }
  EXPECT_EQ(Entries(dir), (std::set<std::string>{"fifo", "folder", "file", "to-fifo", "loop"}));
}

TEST(OutputTarget, SameFileThroughAnyName) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  fs::create_directory(dir + "/sub");
  fs::create_symlink("sub/a.gif", dir + "/link.gif");
  EXPECT_TRUE(SameOutputTarget(dir + "/sub/a.gif", dir + "/sub/../sub/./a.gif"));
  EXPECT_TRUE(SameOutputTarget(dir + "/link.gif", dir + "/sub/a.gif"));  // the file need not exist
  EXPECT_FALSE(SameOutputTarget(dir + "/sub/a.gif", dir + "/sub/b.gif"));
  EXPECT_FALSE(SameOutputTarget(dir + "/link.gif", dir + "/sub/link.gif"));
}

}  // namespace
}  // namespace vimba
