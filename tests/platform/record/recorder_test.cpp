#include "platform/record/recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/record/video_recorder.h"
#include "platform/record/screenshot.h"
#include "support/gif_reader.h"
#include "support/run_program.h"
#include "platform/record/recording_kind.h"
#include "platform/record/open_recorder.h"

namespace vimba {
namespace {

TEST(Recorder, KindFollowsTheExtensionInAnyCase) {
  const std::pair<const char*, RecordingKind> cases[] = {
      {"a.gif", RecordingKind::Gif},        {"dir/A.GIF", RecordingKind::Gif},
      {"a.mp4", RecordingKind::Mp4},        {"a.Mp4", RecordingKind::Mp4},
      {"a.mkv", RecordingKind::Matroska},   {"a.MKV", RecordingKind::Matroska},
      {"a.webm", RecordingKind::WebM},      {"x.WEBM", RecordingKind::WebM},
      {"a.avi", RecordingKind::Unknown},    {"gif", RecordingKind::Unknown},
      {".gif.png", RecordingKind::Unknown}, {"webm", RecordingKind::Unknown}};
  for (auto [name, kind] : cases) EXPECT_EQ(RecordingKindFor(name), kind) << name;
}

TEST(Recorder, GifDelayIsTheNearestOfAtLeastTwoHundredths) {
  const std::pair<int, int> cases[] = {{60, 2}, {0, 2}, {50, 2}, {1000, 2}, {40, 3}, {30, 3},
                                       {25, 4}, {20, 5}, {1, 100}};
  for (auto [fps, delay] : cases) EXPECT_EQ(GifDelayFor(fps), delay) << fps;
  EXPECT_EQ(VideoRateFor(0), 60);
  EXPECT_EQ(VideoRateFor(25), 25);
}

TEST(Recorder, VideoArgumentsScaleSharplyAndWriteTheInheritedFile) {
  auto args = VideoEncoderArguments(RecordingKind::Mp4, 640, 480, 60);
  EXPECT_EQ(args.front(), "ffmpeg");
  // The hidden file, through the descriptor the encoder inherits, opened
  // anew so it can seek (the MP4 index comes last).
  EXPECT_EQ(args.back(), "file:/proc/self/fd/3");
  auto has = [&](const std::string& a) { return std::find(args.begin(), args.end(), a) != args.end(); };
  EXPECT_TRUE(std::any_of(args.begin(), args.end(), [](const std::string& a) {
    return a.find("scale=iw*2:ih*2:flags=neighbor") != std::string::npos;
  }));
  EXPECT_TRUE(has("yuv420p"));
  EXPECT_TRUE(has("640x480"));
  EXPECT_TRUE(has("libx264"));
  EXPECT_TRUE(std::find(args.begin(), args.end(), "libvpx-vp9") == args.end());
  // The kind chooses the codec and container.
  auto webm = VideoEncoderArguments(RecordingKind::WebM, 640, 480, 30);
  EXPECT_TRUE(std::find(webm.begin(), webm.end(), "libvpx-vp9") != webm.end());
  EXPECT_TRUE(std::find(webm.begin(), webm.end(), "webm") != webm.end());
}

// Pictures that stress the compressor: all one index (long codes), noise
// (the dictionary fills and is cleared many times), and a mix.
TEST(Recorder, GifFramesDecodeToTheColoursShown) {
  std::string dir = test::MakeTempDir();
  std::mt19937 random(7);
  std::vector<std::vector<std::uint8_t>> screens(3, std::vector<std::uint8_t>(640 * 480, 0));
  for (auto& p : screens[1]) p = static_cast<std::uint8_t>(random());
  for (std::size_t i = 0; i < screens[2].size(); i += 97) screens[2][i] = static_cast<std::uint8_t>(1 + i % 255);
  std::vector<std::uint8_t> registers(768);
  for (std::size_t i = 0; i < registers.size(); ++i) registers[i] = static_cast<std::uint8_t>((i * 5) % 64);

  std::string error;
  auto recorder = OpenRecorder(dir + "/r.gif", 60, false, error);
  ASSERT_TRUE(recorder) << error;
  for (auto& screen : screens) {
    ASSERT_TRUE(recorder->AddFrame({640, 480, screen.data(), registers.data()}, error)) << error;
  }
  ASSERT_TRUE(recorder->Finish(error)) << error;

  test::ReadGif gif = test::ReadGifFile(dir + "/r.gif");
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.width, 640);
  EXPECT_TRUE(gif.loops);
  ASSERT_EQ(gif.frames.size(), screens.size());
  for (std::size_t f = 0; f < screens.size(); ++f) {
    EXPECT_TRUE(gif.frames[f].shown == test::ShownPicture(screens[f].data(), screens[f].size(), registers.data()))
        << "frame " << f;
    EXPECT_EQ(gif.frames[f].delay, 2);
  }
  // The tables hold the colours used: one (in the smallest table, of two
  // entries) on the first screen; on the noise, the 63 of the registers'
  // 64 colours that differ from the first screen's, and transparency.
  EXPECT_EQ(gif.frames[0].colours.size(), 2u);
  EXPECT_EQ(gif.frames[1].colours.size(), 64u);
  std::filesystem::remove_all(dir);
}

TEST(Recorder, UnknownKindsAndUncreatableFilesAreRefused) {
  std::string error;
  EXPECT_FALSE(OpenRecorder("/tmp/x.avi", 60, false, error));
  EXPECT_NE(error.find(".gif"), std::string::npos);
  EXPECT_FALSE(OpenRecorder("/nonexistent/dir/x.gif", 60, false, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vimba
