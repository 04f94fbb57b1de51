// Recording with the built program: every frame once, as shown, and a
// complete file however the run ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/record/video_recorder.h"
#include "platform/record/screenshot.h"
#include "support/fixtures.h"
#include "support/gif_reader.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "platform/graph/graph_setup.h"
#include "platform/graph/colours.h"

namespace vimba {
namespace {

using test::RunVimba;

class RecordE2E : public testing::Test {
 protected:
  const test::TempDir temp;
  const std::string& dir = temp.path();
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
  // The run ends saying what it recorded: the frames and the file's size.
  const auto kilobytes = (std::filesystem::file_size(file) + 999) / 1000;
  EXPECT_EQ(test::WithoutSeedLine(r.err),
            "vimba: recorded 40 frames to '" + file + "' (" + std::to_string(kilobytes) + " KB)\n");

  test::StartHeadless(99);
  for (int f = 0; f < kFrames; ++f) {
    RunFrame();
    const test::GifFrame& frame = gif.frames[static_cast<std::size_t>(f)];
    // Composed with the frames before it, the frame shows the screen through
    // its registers, pixel for pixel.
    ASSERT_TRUE(frame.shown == test::ShownPicture(ScreenIndices(), 640 * 480, ColourRegisters())) << "frame " << f + 1;
    // From the second frame on the registers show black and 16 greys: with
    // a transparent entry, a table of 32 at most.
    if (f > 0) {
      EXPECT_LE(frame.colours.size(), 32u) << "frame " << f + 1;
    }
    EXPECT_EQ(frame.delay, 2);  // 60 fps plays at 50 as a GIF
  }
  test::ResetPlatform();
  // Later frames carry only what changed, so the check above composed them.
  EXPECT_EQ(gif.frames[0].width * gif.frames[0].height, 640 * 480);
  EXPECT_TRUE(std::any_of(gif.frames.begin() + 1, gif.frames.end(), [](const test::GifFrame& frame) {
    return frame.width * frame.height < 640 * 480 && frame.transparent >= 0;
  }));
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

// Every kind of video (the WebM one named in upper case): each frame once, each
// VGA pixel a 2 x 2 block, at the run's rate.
TEST_F(RecordE2E, VideoHasEveryFrameScaledTwice) {
  if (!VideoEncoderInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  for (const char* name : {"v.mp4", "v.mkv", "x.WEBM"}) {
    SCOPED_TRACE(name);
    std::string file = dir + "/" + name;
    auto r = RunVimba({.args = {"--display", "none", "--seed", "4", "--frames", "30", "--fps", "30",
                                "--record", file},
                       .inputIsPipe = false});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Probe(file), "1280,960,yuv420p,30/1,30\n");
  }
}

}  // namespace
}  // namespace vimba
