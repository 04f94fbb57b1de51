// --install-screensaver when another program (xscreensaver-settings saving
// its dialog, an editor) changes ~/.xscreensaver while vimba makes the new
// one: the change is never overwritten. The file is read again and the line
// added to what it has then; a file that changes every time is refused.
#include "platform/screensaver/install_screensaver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;

const std::string kPrefs =
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "\n"
    "lock:\t\tFalse\n";

// What the other program writes: the file with "lock" switched on, and its
// rounds counted, put in place by a rename as xscreensaver-settings does.
void SaveAsTheDialogDoes(const std::string& path, int round) {
  std::ofstream(path + ".tmp") << kPrefs.substr(0, kPrefs.find("lock:")) << "lock:\t\tTrue\n# round "
                               << round << "\n";
  fs::rename(path + ".tmp", path);
}

struct Outcome {
  int status = -1;
  std::string out, err, file;
  int rounds = 0;
};

// Runs the install on a home of its own (holding kPrefs when `withFile`);
// the other program saves the file on each of the first `changes` rounds.
Outcome Install(bool withFile, int changes) {
  const test::TempDir temp;
  const std::string& home = temp.path();
  std::string path = home + "/.xscreensaver";
  if (withFile) std::ofstream(path) << kPrefs;
  Outcome o;
  ScreensaverInstall install{.home = home, .self = "/opt/vimba/vimba", .folders = {}, .systemDefaults = {},
                             .beforeReplace = [&] {
                               if (++o.rounds <= changes) SaveAsTheDialogDoes(path, o.rounds);
                             }};
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  o.status = InstallScreensaver(install);
  o.out = testing::internal::GetCapturedStdout();
  o.err = testing::internal::GetCapturedStderr();
  o.file = test::ReadWholeFile(path);
  EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 1) << "a stray file";
  return o;
}

TEST(InstallScreensaver, AFileChangedMeanwhileIsReadAgainAndKeepsTheChange) {
  const std::string line = "\t\t\t\t/opt/vimba/vimba --root \\n\n";
  for (bool withFile : {true, false}) {
    SCOPED_TRACE(withFile ? "an existing file" : "a file made meanwhile");
    for (int changes : {1, 2}) {
      Outcome o = Install(withFile, changes);
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.rounds, changes + 1);
      std::string want = "programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\n" + line +
                         "\nlock:\t\tTrue\n# round " + std::to_string(changes) + "\n";
      EXPECT_EQ(o.file, want);
      EXPECT_EQ(o.out.rfind("vimba: added '/opt/vimba/vimba --root' to the screensavers in ", 0), 0u) << o.out;
    }
  }
}

TEST(InstallScreensaver, AFileThatKeepsChangingIsLeftToTheOtherProgram) {
  Outcome o = Install(true, 100);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.rounds, 3);
  EXPECT_NE(o.err.find("': cannot add vimba to the screensavers: another program changed it each time it was "
                       "read (3 times), so it is left as that program wrote it\n"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.file, kPrefs.substr(0, kPrefs.find("lock:")) + "lock:\t\tTrue\n# round 3\n");
}

}  // namespace
}  // namespace vimba
