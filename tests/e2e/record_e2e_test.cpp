// Recording with the built program: every frame once, as shown, and a
// complete file however the run ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/record/video_recorder.h"
#include "platform/record/screenshot.h"
#include "support/fixtures.h"
#include "support/gif_reader.h"
#include "support/run_program.h"
#include "platform/graph/graph_setup.h"
#include "platform/graph/colours.h"

namespace vimba {
namespace {

using test::RunOptions;
using test::RunVimba;

class RecordE2E : public testing::Test {
 protected:
  void SetUp() override { dir = test::MakeTempDir(); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(RecordE2E, GifHoldsEveryFrameAsComputed) {
  constexpr int kFrames = 40;
  std::string file = dir + "/run.gif";
  auto r = RunVimba({.args = {"--display", "none", "--seed", "99", "--frames", std::to_string(kFrames),
                              "--record", file},
                     .inputIsPipe = false});
  ASSERT_EQ(r.status, 0) << r.err;
  test::ReadGif gif = test::ReadGifFile(file);
  ASSERT_TRUE(gif.ok);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.frames.size(), static_cast<std::size_t>(kFrames));

  test::StartHeadless(99);
  for (int f = 0; f < kFrames; ++f) {
    RunFrame();
    const test::GifFrame& frame = gif.frames[static_cast<std::size_t>(f)];
    ASSERT_TRUE(std::equal(frame.indices.begin(), frame.indices.end(), ScreenIndices())) << "frame " << f + 1;
    ASSERT_EQ(frame.colours.size(), 256u);
    for (int reg = 0; reg < 256; ++reg) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(frame.colours[static_cast<std::size_t>(reg)][static_cast<std::size_t>(c)],
                  ExpandDac(ColourRegisters()[reg * 3 + c]))
            << "frame " << f + 1 << " register " << reg;
      }
    }
    EXPECT_EQ(frame.delay, 2);  // 60 fps plays at 50 as a GIF
  }
  test::ResetPlatform();
}

TEST_F(RecordE2E, InterruptedRecordingsAreCompleteFiles) {
  for (int signal : {SIGINT, SIGTERM}) {
    std::string file = dir + "/cut" + std::to_string(signal) + ".gif";
    RunOptions o{.args = {"--display", "none", "--seed", "5", "--record", file}, .inputIsPipe = false};
    o.signalAfterMs = 400;
    o.signal = signal;
    auto r = RunVimba(o);
    EXPECT_EQ(r.status, signal == SIGINT ? 255 : 0);  // SIGTERM ends the animation as Esc does
    test::ReadGif gif = test::ReadGifFile(file);
    EXPECT_TRUE(gif.ok) << "signal " << signal;
    EXPECT_GT(gif.frames.size(), 0u);
  }
}

TEST_F(RecordE2E, BadRecordingsAreRefusedBeforeTheAnimation) {
  struct Case {
    std::string file;
    const char* says;
  };
  const Case cases[] = {
      {dir + "/x.avi", "unknown recording kind"},
      {dir + "/missing/x.gif", "No such file or directory"},
      {dir, "unknown recording kind"},
  };
  for (const Case& c : cases) {
    auto r = RunVimba({.args = {"--display", "none", "--frames", "5", "--record", c.file}, .inputIsPipe = false});
    EXPECT_EQ(r.status, 2) << c.file;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // Without ffmpeg on the PATH a video cannot be made.
  auto r = RunVimba({.args = {"--display", "none", "--frames", "5", "--record", dir + "/x.mp4"},
                     .inputIsPipe = false,
                     .env = {{"PATH", dir}}});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("ffmpeg is not installed"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/x.mp4"));
}

TEST_F(RecordE2E, AFullDiskIsReportedWithItsReason) {
  // Writes to /dev/full fail with ENOSPC, as on a full disk: the animation
  // runs to its end and the failure is reported, not lost.
  std::string file = dir + "/full.gif";
  std::filesystem::create_symlink("/dev/full", file);
  for (const char* frames : {"3", "2000"}) {  // the failure found at the end, and during the run
    auto r = RunVimba({.args = {"--display", "none", "--frames", frames, "--record", file}, .inputIsPipe = false});
    EXPECT_EQ(r.status, 2) << frames;
    EXPECT_EQ(test::WithoutSeedLine(r.err), "vimba: " + file + ": recording failed: No space left on device\n")
        << frames;
  }
}

std::string Probe(const std::string& file) {
  std::string command =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames,width,height,r_frame_rate,pix_fmt -of csv=p=0 '" + file + "'";
  std::FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[256];
  while (p && std::fgets(buf, sizeof buf, p)) out += buf;
  if (p) pclose(p);
  return out;
}

TEST_F(RecordE2E, VideoHasEveryFrameScaledTwice) {
  if (!VideoEncoderInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const char* name : {"/v.mp4", "/v.mkv"}) {
    std::string file = dir + name;
    auto r = RunVimba({.args = {"--display", "none", "--seed", "4", "--frames", "30", "--fps", "30",
                                "--record", file},
                       .inputIsPipe = false});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Probe(file), "1280,960,yuv420p,30/1,30\n") << name;
  }
  // Interrupted: the encoder gets the end of its input and finishes the file.
  std::string file = dir + "/cut.mp4";
  RunOptions o{.args = {"--display", "none", "--seed", "4", "--record", file}, .inputIsPipe = false};
  o.signalAfterMs = 700;
  o.signal = SIGINT;
  auto r = RunVimba(o);
  EXPECT_EQ(r.status, 255);
  std::string probe = Probe(file);
  EXPECT_EQ(probe.rfind("1280,960,yuv420p,60/1,", 0), 0u) << probe;
  EXPECT_GT(std::atoi(probe.substr(probe.rfind(',') + 1).c_str()), 0) << probe;
}

}  // namespace
}  // namespace vimba
