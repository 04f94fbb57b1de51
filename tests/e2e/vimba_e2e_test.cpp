// The built program, run as a user runs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <functional>
#include <regex>
#include <sstream>

#include "main/driver.h"
#include "platform/graph/colours.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_setup.h"
#include "support/fixtures.h"
#include "support/png_reader.h"
#include "support/read_watch.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

using test::RunVimba;

const char kNotInitialized[] = "BGI Error: Graphics not initialized (use InitGraph)\n";
const char kSignOff[] = "---------- Vimba says: Koppiekrauw! -----------\n";

class E2E : public testing::Test {
 protected:
  const test::TempDir temp;
  const std::string& dir = temp.path();
};

// Without --seed the run is seeded from the clock; the line at the end names
// the seed, and --seed with it repeats the run exactly.
TEST_F(E2E, TheSeedAtTheEndRepeatsTheRun) {
  std::string first = dir + "/first.png", again = dir + "/again.png";
  auto r = RunVimba({.args = {"--display", "none", "--frames", "40", "--screenshot", first}, .inputIsPipe = false});
  ASSERT_EQ(r.status, 0) << r.err;
  std::smatch seed;
  ASSERT_TRUE(std::regex_match(r.err, seed, std::regex("vimba: seed ([0-9]+)\n"))) << r.err;
  auto repeated = RunVimba({.args = {"--display", "none", "--frames", "40", "--seed", seed[1].str(), "--screenshot", again},
                            .inputIsPipe = false});
  ASSERT_EQ(repeated.status, 0) << repeated.err;
  EXPECT_EQ(test::ReadPngFile(first).indices, test::ReadPngFile(again).indices);
}

TEST_F(E2E, KeysFromStandardInputEndTheRunInTheirFrame) {
  struct Case {
    std::string keys;
    const char* frame;  // the frame the screenshot was taken after
  };
  const Case cases[] = {
      {"abq", "3"},
      {"Q\x1b", "2"},                       // upper-case Q ends nothing; Esc does
      {std::string("\0\x71", 2), "2"},      // Alt+F10: 0, then scan code 113
      {std::string("x\0\x1b", 3), "3"},     // extended key with scan code 27
      {std::string("\0\x3bq", 3), "3"},     // F1, then q
  };
  for (const Case& c : cases) {
    std::string shot = dir + "/shot.png";
    auto r = RunVimba({.args = {"--display", "none", "--seed", "7", "--screenshot", shot}, .input = c.keys});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(kSignOff));
    EXPECT_EQ(test::ReadPngFile(shot).texts["Frame"], c.frame) << "keys of size " << c.keys.size();
  }
}

// From a folder without a driver file the program finds its own: in the
// data folder of an installed tree, or beside it in the build tree. The
// screen is the same as with the driver file in the current directory.
TEST_F(E2E, TheProgramFindsItsDriverFileFromAnyFolder) {
  namespace fs = std::filesystem;
  auto screenAfter30 = [&](const std::string& program) {
    std::string shot = dir + "/here/shot.png";
    auto r = RunVimba({.args = {"--display", "none", "--seed", "3", "--frames", "30", "--screenshot", shot},
                       .inputIsPipe = false,
                       .directory = dir + "/here",
                       .program = program});
    EXPECT_EQ(r.status, 0) << program << ": " << r.err;
    EXPECT_EQ(r.err, "vimba: seed 3\n");
    std::string bytes = test::ReadWholeFile(shot);
    fs::remove(shot);
    return bytes;
  };
  // An installed tree: the program and its data folder where the build installs them.
  fs::path bin = fs::path(dir) / "tree/games";
  fs::path data = (bin / VIMBA_DATA_FROM_BIN).lexically_normal();
  fs::create_directories(dir + "/here");
  fs::create_directories(bin);
  fs::create_directories(data);
  fs::copy_file(VIMBA_BINARY, bin / "vimba");
  std::ofstream(data / "SVGA256.BGI", std::ios::binary) << test::GoodDriverBytes();
  std::string installed = screenAfter30(bin / "vimba");
  std::string built = screenAfter30(VIMBA_BINARY);
  std::ofstream(dir + "/here/SVGA256.BGI", std::ios::binary) << test::GoodDriverBytes();
  std::string local = screenAfter30(VIMBA_BINARY_WITHOUT_DRIVER);
  EXPECT_FALSE(local.empty());
  EXPECT_EQ(installed, local);
  EXPECT_EQ(built, local);
}

// Each bad driver file: one line that names the problem, status 1 at the
// first plot, and nothing written beside it.
struct BadDriver {
  const char* name;
  void (*make)(const std::string& file, const std::string& good);  // puts the bad file in place
  const char* says;   // after "'SVGA256.BGI': "; nullptr: the line of a driver file found nowhere
  bool unprivileged;  // root reads any file: run the program as nobody
};

void Write(const std::string& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

const BadDriver kBadDrivers[] = {
    {"missing", [](const std::string&, const std::string&) {}, nullptr, false},  // names every place looked in
    {"corrupt",
     [](const std::string& file, const std::string& good) {
       std::string bytes = good;
       bytes[40] ^= 1;
       Write(file, bytes);
     },
     "not a valid driver file (checksum mismatch)", false},
    {"empty", [](const std::string& file, const std::string&) { Write(file, ""); },
     "not a valid driver file (file too short)", false},
    {"huge", [](const std::string& file, const std::string&) { Write(file, std::string(1 << 20, 'x')); },
     "not a valid driver file (file too large)", false},
    {"truncated",
     [](const std::string& file, const std::string& good) { Write(file, good.substr(0, good.size() - 1)); },
     "not a valid driver file (size field does not match the file)", false},
    {"a directory", [](const std::string& file, const std::string&) { std::filesystem::create_directory(file); },
     "not a regular file", false},
    {"unreadable",
     [](const std::string& file, const std::string& good) {
       Write(file, good);
       std::filesystem::permissions(file, std::filesystem::perms::none);
       // Nobody may enter the directory, yet not read the file.
       std::filesystem::permissions(std::filesystem::path(file).parent_path(), std::filesystem::perms::all);
     },
     "cannot be opened (Permission denied)", true},
};

class BadDriverFile : public testing::TestWithParam<BadDriver> {
 protected:
  const test::TempDir temp;
  const std::string& dir = temp.path();
};

// The program is a copy with no driver file beside it or in its data folder,
// so the folder's file (or none) is the only one it can find.
TEST_P(BadDriverFile, IsRefusedAtTheFirstPlotWithItsReason) {
  const BadDriver& bad = GetParam();
  if (bad.unprivileged && geteuid() == 0 && !test::ReachableByNobody(VIMBA_BINARY_WITHOUT_DRIVER)) {
    GTEST_SKIP() << "running as root, and nobody cannot reach " << VIMBA_BINARY_WITHOUT_DRIVER;
  }
  namespace fs = std::filesystem;
  fs::path bin = fs::path(VIMBA_BINARY_WITHOUT_DRIVER).parent_path();
  ASSERT_FALSE(fs::exists(bin / "SVGA256.BGI"));
  ASSERT_FALSE(fs::exists((bin / VIMBA_DATA_FROM_BIN / "SVGA256.BGI").lexically_normal()));
  const std::string file = dir + "/SVGA256.BGI";
  bad.make(file, test::GoodDriverBytes());
  auto r = RunVimba({.args = {"--display", "none", "--frames", "3"},
                     .inputIsPipe = false,
                     .directory = dir,
                     .program = VIMBA_BINARY_WITHOUT_DRIVER,
                     .unprivileged = bad.unprivileged});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kNotInitialized);
  EXPECT_EQ(r.err, bad.says ? std::string("vimba: 'SVGA256.BGI': ") + bad.says + "\n" : test::DriverNotFoundLine());
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path(), file) << "something was written beside the driver file";
  }
}

std::string RowName(const testing::TestParamInfo<BadDriver>& row) {
  std::string name = row.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, BadDriverFile, testing::ValuesIn(kBadDrivers), RowName);

// The places the program looks for its driver file, as a user of an
// installed copy meets them: a current directory that cannot be reached
// (`cd /root && su user -c vimba`) or holds nothing usable under the name
// is passed over for the data folder; only a file that is there and bad
// stops the search.
struct DriverPlace {
  const char* name;
  void (*make)(const std::string& here, const std::string& good);  // the current directory's state
  int status;
  const char* err;  // after "vimba: ", a regex; nullptr: the seed line of a run that found its driver
};

const DriverPlace kDriverPlaces[] = {
    {"current folder not searchable",
     [](const std::string& here, const std::string& good) {
       Write(here + "/SVGA256.BGI", good + "x");  // a bad file, out of the user's reach
       std::filesystem::permissions(here, std::filesystem::perms::owner_all);
     },
     0, nullptr},
    {"dangling link in the current folder",
     [](const std::string& here, const std::string&) {
       std::filesystem::create_symlink("gone.BGI", here + "/SVGA256.BGI");
     },
     0, nullptr},
    {"unreadable file in the current folder",
     [](const std::string& here, const std::string& good) {
       Write(here + "/SVGA256.BGI", good);
       std::filesystem::permissions(here + "/SVGA256.BGI", std::filesystem::perms::none);
     },
     1, "'SVGA256.BGI': cannot be opened \\(Permission denied\\)\n"},
    {"corrupt file in the current folder",
     [](const std::string& here, const std::string& good) { Write(here + "/SVGA256.BGI", good.substr(1)); },
     1, "'SVGA256.BGI': not a valid driver file \\(bad signature\\)\n"},
};

class DriverSearch : public testing::TestWithParam<DriverPlace> {
 protected:
  // A test may leave the working folder unsearchable: given back before
  // the folder is removed.
  void TearDown() override { std::filesystem::permissions(dir + "/here", std::filesystem::perms::all); }
  const test::TempDir temp;
  const std::string& dir = temp.path();
};

// An installed copy of the program, its driver file in its data folder, run
// as nobody from a current directory that root prepared and entered first.
TEST_P(DriverSearch, PassesOverWhatCannotBeReached) {
  namespace fs = std::filesystem;
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to prepare the folder and run the program as nobody";
  const DriverPlace& place = GetParam();
  fs::path bin = fs::path(dir) / "tree/games";
  fs::path data = (bin / VIMBA_DATA_FROM_BIN).lexically_normal();
  fs::create_directories(bin);
  fs::create_directories(data);
  fs::create_directories(dir + "/here");
  fs::copy_file(VIMBA_BINARY, bin / "vimba");
  Write(data / "SVGA256.BGI", test::GoodDriverBytes());
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  if (!test::ReachableByNobody(bin / "vimba")) GTEST_SKIP() << "nobody cannot reach " << bin;
  place.make(dir + "/here", test::GoodDriverBytes());
  auto r = RunVimba({.args = {"--display", "none", "--seed", "5", "--frames", "3"},
                     .inputIsPipe = false,
                     .directory = dir + "/here",
                     .program = bin / "vimba",
                     .unprivileged = true});
  EXPECT_EQ(r.status, place.status) << r.err;
  if (place.err) {
    EXPECT_EQ(r.out, kNotInitialized);
    EXPECT_TRUE(std::regex_match(r.err, std::regex(std::string("vimba: ") + place.err))) << r.err;
  } else {
    EXPECT_TRUE(r.out.ends_with(kSignOff)) << r.out;
    EXPECT_EQ(r.err, "vimba: seed 5\n");
  }
}

std::string PlaceName(const testing::TestParamInfo<DriverPlace>& row) {
  std::string name = row.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

void PrintTo(const DriverPlace& place, std::ostream* os) { *os << place.name; }

INSTANTIATE_TEST_SUITE_P(Rows, DriverSearch, testing::ValuesIn(kDriverPlaces), PlaceName);

TEST_F(E2E, DefaultDisplayWithoutAnyDisplayFailsTheOpen) {
  auto r = RunVimba({.args = {"--seed", "1"}, .inputIsPipe = false});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kNotInitialized);
  EXPECT_NE(r.err.find("no display found"), std::string::npos) << r.err;
}

// During the animation SIGTERM and SIGHUP end it as Esc does: the credits,
// the screenshot of the last frame, status 0.
TEST_F(E2E, TerminationSignalsEndTheHeadlessAnimationAsEscDoes) {
  std::ofstream(test::DriverFileIn(dir), std::ios::binary) << test::GoodDriverBytes();
  for (int signal : {SIGTERM, SIGHUP}) {
    std::string shot = dir + "/sig" + std::to_string(signal) + ".png";
    test::RunOptions o{.args = {"--display", "none", "--seed", "3", "--screenshot", shot},
                       .inputIsPipe = false,
                       .directory = dir};
    o.signalAfterMs = 300;
    o.signal = signal;
    auto r = RunVimba(o);
    EXPECT_EQ(r.status, 0) << signal;
    EXPECT_TRUE(r.out.ends_with(kSignOff)) << signal;
    EXPECT_EQ(r.err, "vimba: seed 3\n");
    EXPECT_GT(std::stoi(test::ReadPngFile(shot).texts["Frame"]), 0) << signal;
  }
}

TEST_F(E2E, CommandLineErrorsExitWithStatus2BeforeAnythingElse) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--bogus"}, {"--seed", "x"},
                                        {"--frames", "0"}, {"--display", "vga"}}) {
    auto r = RunVimba({.args = args, .inputIsPipe = false});
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Try 'vimba --help'"), std::string::npos);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2);
  }
  auto r = RunVimba({.args = {"--display", "none", "--screenshot", dir + "/no/such/dir/x.png"}, .inputIsPipe = false});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("cannot create the screenshot"), std::string::npos);
}

TEST_F(E2E, HelpAndVersion) {
  auto help = RunVimba({.args = {"--help"}, .inputIsPipe = false});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: vimba [OPTION]...\n", 0), 0u);
  // Every option, every key and every exit status, in the GNU layout.
  for (const char* item : {"--display=KIND", "--seed=N", "--scale=N", "--geometry=WxH", "-h, --help", "--version",
                           "\nKeys:\n", "q, Esc, Alt+F10", "Ctrl-C, Ctrl+Pause", "\n  Pause ", "p in the terminal",
                           "F11, Alt+Enter", "\n  F12 ", "SIGTERM", "SIGHUP", "\nExit status:\n", "\n 0 ", "\n 1 ",
                           "\n 2 ", "200, 203, 204, 205, 207", "\n 255 ", "128+N"}) {
    EXPECT_NE(help.out.find(item), std::string::npos) << item;
  }
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  auto version = RunVimba({.args = {"--version"}, .inputIsPipe = false});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vimba " VIMBA_VERSION "\n");
}

// The program's screenshot holds exactly the screen and the registers that
// the modules compute for the same seed and frame count.
TEST_F(E2E, ScreenshotEqualsTheComputedFrame) {
  std::string shot = dir + "/shot.png";
  auto r = RunVimba({.args = {"--display", "none", "--seed", "12345", "--frames", "300", "--screenshot", shot}, .inputIsPipe = false});
  ASSERT_EQ(r.status, 0) << r.err;
  test::ReadPng png = test::ReadPngFile(shot);
  ASSERT_EQ(png.width, 640);
  ASSERT_EQ(png.height, 480);
  EXPECT_EQ(png.texts["Seed"], "12345");
  EXPECT_EQ(png.texts["Frame"], "300");

  test::StartHeadless(12345);
  for (int i = 0; i < 300; ++i) RunFrame();
  EXPECT_TRUE(std::equal(png.indices.begin(), png.indices.end(), ScreenIndices()));
  const RgbPalette rgb = RegistersToRgb(ColourRegisters());
  ASSERT_EQ(png.palette.size(), rgb.size());
  for (std::size_t reg = 0; reg < rgb.size(); ++reg) {
    EXPECT_EQ((std::array{png.palette[reg].red, png.palette[reg].green, png.palette[reg].blue}),
              (std::array{rgb[reg].red, rgb[reg].green, rgb[reg].blue}))
        << "register " << reg;
  }
  test::ResetPlatform();
}

}  // namespace
}  // namespace vimba
