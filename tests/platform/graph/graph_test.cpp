#include "platform/graph/graph.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/driver_file.h"
#include "platform/services/keyboard.h"
#include "support/fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "platform/services/key_buffer.h"
#include "platform/graph/graph_setup.h"

namespace vimba {
namespace {

std::int16_t DetectMode2() { return 2; }
std::int16_t DetectNothing() { return -1; }

class GraphTest : public testing::Test {
 protected:
  void SetUp() override { test::ResetPlatform(); }
  void TearDown() override { test::ResetPlatform(); }

  // Opens svga256 mode 2 from the build directory's driver file.
  void Open() {
    RegisterDriver("svga256", DetectMode2);
    std::int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, "");
    ASSERT_EQ(GraphicsState(), GraphState::Open);
    EXPECT_GT(driver, 0);
    EXPECT_EQ(mode, 2);
    SetKeySource(nullptr);
  }
  std::uint8_t At(int x, int y) { return ScreenIndices()[y * 640 + x]; }
};

TEST_F(GraphTest, OpenWithDetectionGivesA640By480Screen) {
  RegisterDriver("other", DetectNothing);  // asked first, declines
  Open();
  EXPECT_EQ(ScreenWidth(), 640);
  EXPECT_EQ(ScreenHeight(), 480);
}

TEST_F(GraphTest, PlotsAreClippedToTheScreen) {
  Open();
  PlotPixel(0, 0, 7);
  PlotPixel(639, 479, 8);
  for (auto [x, y] : {std::pair{-1, 0}, {640, 0}, {0, -1}, {0, 480}, {-32768, -32768}, {32767, 100}}) {
    PlotPixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 9);
  }
  EXPECT_EQ(At(0, 0), 7);
  EXPECT_EQ(At(639, 479), 8);
  int nines = 0;
  for (int i = 0; i < 640 * 480; ++i) nines += ScreenIndices()[i] == 9;
  EXPECT_EQ(nines, 0);
}

TEST_F(GraphTest, RegisterLoadsKeepSixBitsAndLeaveOtherRegistersAlone) {
  Open();
  std::uint8_t table[255 * 3];
  for (int i = 0; i < 255 * 3; ++i) table[i] = static_cast<std::uint8_t>(i);
  LoadColourRegisters(1, 255, table);
  EXPECT_EQ(ColourRegisters()[0], 0);  // register 0 untouched
  EXPECT_EQ(ColourRegisters()[3], 0);
  EXPECT_EQ(ColourRegisters()[4], 1);
  EXPECT_EQ(ColourRegisters()[3 + 64], 0);  // 64 & 63
  EXPECT_EQ(ColourRegisters()[255 * 3 + 2], 60);  // the byte 252, six bits of it
}

TEST_F(GraphTest, OnlyUploadsAfterAPlotAreFrames) {
  Open();
  std::uint8_t table[255 * 3] = {};
  LoadColourRegisters(1, 255, table);
  EXPECT_EQ(FramesShown(), 0u);
  PlotPixel(1, 1, 2);
  LoadColourRegisters(1, 255, table);
  LoadColourRegisters(1, 255, table);
  EXPECT_EQ(FramesShown(), 2u);
}

// Every bad driver file is a failed open with the library's code for it.
TEST_F(GraphTest, BadDriverFilesAreAFailedOpen) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
  const std::string file = dir + "/SVGA256.BGI";
  const std::vector<std::uint8_t> good = BuildDriverFile(Svga256Description());
  auto write = [&](std::string_view bytes) { std::ofstream(file, std::ios::binary) << bytes; };
  struct Case {
    const char* what;
    std::function<void()> make;  // puts the bad file in place
    std::int16_t code;
  };
  const Case cases[] = {
      {"missing", [] {}, kGrFileNotFound},
      {"empty", [&] { write(""); }, kGrInvalidDriver},
      {"truncated", [&] { write(std::string(good.begin(), good.begin() + 30)); }, kGrInvalidDriver},
      {"huge", [&] { write(std::string(1 << 20, 'x')); }, kGrInvalidDriver},
      {"corrupt",
       [&] {
         std::string bytes(good.begin(), good.end());
         bytes[40] ^= 1;
         write(bytes);
       },
       kGrInvalidDriver},
      {"a directory", [&] { std::filesystem::create_directory(file); }, kGrInvalidDriver},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ResetPlatform();
    std::filesystem::remove_all(file);
    c.make();
    RegisterDriver("svga256", DetectMode2);
    std::int16_t driver = 0, mode = 0;
    InitGraph(driver, mode, dir);
    EXPECT_EQ(GraphicsState(), GraphState::NeverOpened);
    EXPECT_EQ(driver, c.code);
  }
}

// With the empty path the open looks in the current directory, then in the
// driver folders in their order; the first file of the name is used, good or
// bad, and a miss everywhere names every place.
TEST_F(GraphTest, TheEmptyPathSearchesTheCurrentDirectoryThenTheDriverFolders) {
  enum Content { None, Good, Bad };
  struct Case {
    const char* what;
    Content here, data, beside;
    std::int16_t code;  // 0: opened
    std::string err;    // standard error, <data> and <bin> standing for the two folders
  };
  const Case cases[] = {
      {"the current directory wins", Good, Bad, Bad, 0, ""},
      {"a bad file here is used", Bad, Good, Good, kGrInvalidDriver,
       "vimba: 'SVGA256.BGI': not a valid driver file (checksum mismatch)\n"},
      {"the data folder next", None, Good, Bad, 0, ""},
      {"beside the program last", None, None, Good, 0, ""},
      {"a bad file in the data folder is used", None, Bad, Good, kGrInvalidDriver,
       "vimba: '<data>/SVGA256.BGI': not a valid driver file (checksum mismatch)\n"},
      {"nowhere", None, None, None, kGrFileNotFound,
       "vimba: 'SVGA256.BGI': not found in the current directory, '<data>' or '<bin>'\n"},
  };
  std::vector<std::uint8_t> good = BuildDriverFile(Svga256Description());
  std::vector<std::uint8_t> bad = good;
  bad[bad.size() / 2] ^= 0xFF;
  const test::TempDir temp;
  const std::string& root = temp.path();
  std::string here = root + "/here", data = root + "/share/vimba", beside = root + "/bin";
  std::string previous = std::filesystem::current_path();
  for (const Case& c : cases) {
    test::ResetPlatform();
    for (const auto& [dir, content] : {std::pair{here, c.here}, {data, c.data}, {beside, c.beside}}) {
      std::filesystem::remove_all(dir);
      std::filesystem::create_directories(dir);
      if (content == None) continue;
      const std::vector<std::uint8_t>& bytes = content == Good ? good : bad;
      std::ofstream(dir + "/SVGA256.BGI", std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    if (c.data == None) std::filesystem::remove_all(root + "/share");  // a folder that is not there
    SetDriverFolders({data, beside});
    RegisterDriver("svga256", DetectMode2);
    std::int16_t driver = 0, mode = 0;
    ASSERT_EQ(chdir(here.c_str()), 0);
    testing::internal::CaptureStderr();
    InitGraph(driver, mode, "");
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(previous.c_str()), 0);
    std::string expected = c.err;
    for (auto [mark, dir] : {std::pair{std::string("<data>"), data}, {std::string("<bin>"), beside}}) {
      if (std::size_t at = expected.find(mark); at != std::string::npos) expected.replace(at, mark.size(), dir);
    }
    EXPECT_EQ(err, expected) << c.what;
    EXPECT_EQ(GraphicsState(), c.code == 0 ? GraphState::Open : GraphState::NeverOpened) << c.what;
    if (c.code != 0) {
      EXPECT_EQ(driver, c.code) << c.what;
    }
  }
  test::ResetPlatform();
}

TEST_F(GraphTest, ModeMissingFromTheDriverIsAFailedOpen) {
  RegisterDriver("svga256", [] { return std::int16_t{9}; });
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  EXPECT_EQ(driver, kGrInvalidMode);
  EXPECT_EQ(GraphicsState(), GraphState::NeverOpened);
}

using GraphDeathTest = GraphTest;

TEST_F(GraphDeathTest, PlotWhenNotOpenEndsWithStatus1) {
  EXPECT_EXIT(PlotPixel(0, 0, 2), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(
      {
        Open();
        CloseDisplay();
        CloseDisplay();  // a second close does nothing
        PlotPixel(0, 0, 2);
      },
      testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace vimba
