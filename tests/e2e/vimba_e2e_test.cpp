// The built program, run as a user runs it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "support/fixtures.h"
#include "support/png_reader.h"
#include "support/run_program.h"
#include "platform/graph/graph_setup.h"

namespace vimba {
namespace {

using test::RunOptions;
using test::RunVimba;

const char kNotInitialized[] = "BGI Error: Graphics not initialized (use InitGraph)\n";
const char kSignOff[] = "---------- Vimba says: Koppiekrauw! -----------\n";

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

class E2E : public testing::Test {
 protected:
  void SetUp() override { dir = test::MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(E2E, FixedSeedAndFrameCountEndsWithTheCredits) {
  auto r = RunVimba({.args = {"--display", "none", "--seed", "12345", "--frames", "1000"}, .inputIsPipe = false});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.rfind("VIMBA was made by Quelm Wendrak,", 0) == 0) << r.out;
  EXPECT_TRUE(EndsWith(r.out, kSignOff));
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);  // plain text off a terminal
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_EQ(r.err, "");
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
    EXPECT_TRUE(EndsWith(r.out, kSignOff));
    EXPECT_EQ(test::ReadPngFile(shot).texts["Frame"], c.frame) << "keys of size " << c.keys.size();
  }
}

TEST_F(E2E, MissingDriverFileFailsAtTheFirstPlot) {
  // No driver file in the current directory, beside the program or in its
  // data folder.
  namespace fs = std::filesystem;
  fs::path bin = fs::path(VIMBA_BINARY_WITHOUT_DRIVER).parent_path();
  fs::path data = (bin / VIMBA_DATA_FROM_BIN).lexically_normal();
  ASSERT_FALSE(fs::exists(bin / "SVGA256.BGI"));
  ASSERT_FALSE(fs::exists(data / "SVGA256.BGI"));
  auto r = RunVimba({.args = {"--display", "none", "--seed", "1"},
                     .inputIsPipe = false,
                     .directory = dir,
                     .program = VIMBA_BINARY_WITHOUT_DRIVER});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kNotInitialized);
  EXPECT_EQ(r.err, "vimba: SVGA256.BGI: not found in the current directory, " + data.string() + " or " +
                       bin.string() + "\n");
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
    EXPECT_EQ(r.err, "");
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

TEST_F(E2E, CorruptDriverFileFailsAtTheFirstPlot) {
  std::string bytes = test::GoodDriverBytes();
  bytes[40] ^= 1;
  std::ofstream(dir + "/SVGA256.BGI", std::ios::binary) << bytes;
  auto r = RunVimba({.args = {"--display", "none"}, .inputIsPipe = false, .directory = dir});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kNotInitialized);
  EXPECT_EQ(r.err, "vimba: SVGA256.BGI: not a valid driver file (checksum mismatch)\n");
}

// Each bad driver file: one line that names the problem, status 1 at the
// first plot, and nothing written beside it.
class BadDriverFileE2E : public E2E {
 protected:
  void SetUp() override {
    E2E::SetUp();
    bytes = test::GoodDriverBytes();
    file = dir + "/SVGA256.BGI";
  }
  void ExpectRefused(const std::string& says, bool unprivileged = false) {
    auto r = RunVimba({.args = {"--display", "none", "--frames", "3"},
                       .inputIsPipe = false,
                       .directory = dir,
                       .unprivileged = unprivileged});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, kNotInitialized);
    EXPECT_EQ(r.err, "vimba: SVGA256.BGI: " + says + "\n");
    auto entries = std::distance(std::filesystem::directory_iterator(dir), {});
    EXPECT_EQ(entries, 1) << "something was written beside the driver file";
  }
  std::string bytes;
  std::string file;
};

TEST_F(BadDriverFileE2E, EmptyHugeTruncatedOrADirectory) {
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* says;
  };
  const Case cases[] = {
      {"empty", [&] { std::ofstream{file}; }, "not a valid driver file (file too short)"},
      {"huge", [&] { std::ofstream(file) << std::string(1 << 20, 'x'); }, "not a valid driver file (file too large)"},
      {"truncated", [&] { std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() - 1); },
       "not a valid driver file (size field does not match the file)"},
      {"a directory", [&] { std::filesystem::create_directory(file); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    c.make();
    ExpectRefused(c.says);
  }
}

TEST_F(BadDriverFileE2E, Unreadable) {
  // Root reads any file, so as root the program runs as nobody.
  if (geteuid() == 0 && !test::ReachableByNobody(VIMBA_BINARY)) {
    GTEST_SKIP() << "running as root, and nobody cannot reach " << VIMBA_BINARY;
  }
  std::ofstream(file, std::ios::binary) << bytes;
  std::filesystem::permissions(file, std::filesystem::perms::none);
  std::filesystem::permissions(dir, std::filesystem::perms::all);  // nobody may enter the directory
  ExpectRefused("cannot be opened (Permission denied)", true);
}

TEST_F(E2E, DefaultDisplayWithoutAnyDisplayFailsTheOpen) {
  auto r = RunVimba({.args = {"--seed", "1"}, .inputIsPipe = false});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kNotInitialized);
  EXPECT_NE(r.err.find("no display found"), std::string::npos) << r.err;
}

TEST_F(E2E, BreakKeyEndsWith255AndNoCredits) {
  // No frame limit and no keys: the run goes on until the interrupt.
  RunOptions o{.args = {"--display", "none", "--seed", "3"}, .inputIsPipe = false};
  o.signalAfterMs = 300;
  o.signal = SIGINT;
  auto r = RunVimba(o);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "^C\n");
}

TEST_F(E2E, TerminationSignalsEndTheHeadlessRunBySignal) {
  for (int signal : {SIGTERM, SIGHUP}) {
    RunOptions o{.args = {"--display", "none", "--seed", "3"}, .inputIsPipe = false};
    o.signalAfterMs = 300;
    o.signal = signal;
    auto r = RunVimba(o);
    EXPECT_EQ(r.status, 128 + signal);
    EXPECT_EQ(r.out, "");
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
  EXPECT_NE(help.out.find("--seed N"), std::string::npos);
  auto version = RunVimba({.args = {"--version"}, .inputIsPipe = false});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vimba 1.0.0\n");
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
  for (int reg = 0; reg < 256; ++reg) {
    EXPECT_EQ(png.palette[static_cast<std::size_t>(reg)].red, (ColourRegisters()[reg * 3] << 2) | (ColourRegisters()[reg * 3] >> 4));
  }
  test::ResetPlatform();
}

// Regression guard: the whole picture after many frames, for fixed seeds.
TEST_F(E2E, LongRunsAreReproducible) {
  struct Case {
    std::uint32_t seed;
    int frames;
    std::uint64_t hash;
  };
  const Case cases[] = {{1, 5000, 11076563682660672614ull}, {12345, 20000, 14666152316529228789ull}};
  for (const Case& c : cases) {
    test::StartHeadless(c.seed);
    for (int i = 0; i < c.frames; ++i) RunFrame();
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint8_t b) { h = (h ^ b) * 1099511628211ull; };
    for (int i = 0; i < 640 * 480; ++i) mix(ScreenIndices()[i]);
    for (int i = 0; i < 768; ++i) mix(ColourRegisters()[i]);
    EXPECT_EQ(h, c.hash) << "seed " << c.seed;
    test::ResetPlatform();
  }
}

}  // namespace
}  // namespace vimba
