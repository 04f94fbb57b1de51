#include "platform/record/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/graph/colours.h"
#include "platform/record/video_recorder.h"
#include "platform/record/screenshot.h"
#include "support/gif_reader.h"
#include "support/run_program.h"
#include "platform/record/gif_recorder.h"
#include "platform/record/recording_formats.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

TEST(Recorder, FormatFollowsTheExtensionInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.gif", ".gif"},  {"dir/A.GIF", ".gif"}, {"a.mp4", ".mp4"}, {"a.Mp4", ".mp4"},
      {"a.mkv", ".mkv"},  {"a.MKV", ".mkv"},     {"a.webm", ".webm"}, {"x.WEBM", ".webm"},
      {"a.avi", nullptr}, {"gif", nullptr},      {".gif.png", nullptr}, {"webm", nullptr}};
  for (auto [name, extension] : cases) {
    const RecordingFormat* format = RecordingFormatFor(name);
    EXPECT_EQ(format ? format->extension : "none", extension ? extension : "none") << name;
  }
  EXPECT_TRUE(IsPngName("x.PNG"));
  EXPECT_FALSE(IsPngName("png"));
}

TEST(Recorder, GifDelayIsTheNearestOfAtLeastTwoHundredths) {
  const std::pair<int, int> cases[] = {{60, 2}, {0, 2}, {50, 2}, {1000, 2}, {40, 3}, {30, 3},
                                       {25, 4}, {20, 5}, {1, 100}};
  for (auto [fps, delay] : cases) EXPECT_EQ(GifDelayFor(fps), delay) << fps;
  EXPECT_EQ(VideoRateFor(0), 60);
  EXPECT_EQ(VideoRateFor(25), 25);
}

// Standard output of a shell command, byte for byte.
std::string OutputOf(const std::string& command) {
  std::string out;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  pclose(p);
  return out;
}

// Each kind of video as a player reads it back: its container and codec, and
// every screen pixel a sharp 2 x 2 block. A lone lit pixel keeps its colour
// (within what the lossy codec changes) and leaves the black around its block
// black, where a smoothing scaler would spread it into its neighbours.
TEST(Recorder, VideosShowEachPixelAsASharpBlockInTheirKindsCodec) {
  if (!VideoEncoderInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  std::vector<std::uint8_t> registers(768, 0);
  const std::uint8_t white[] = {63, 63, 63}, red[] = {63, 0, 0}, green[] = {10, 50, 22};
  std::copy(white, white + 3, registers.begin() + 3);
  std::copy(red, red + 3, registers.begin() + 6);
  std::copy(green, green + 3, registers.begin() + 9);
  const RgbPalette colours = RegistersToRgb(registers.data());
  struct Dot {
    int x, y;
    std::uint8_t index;
  };
  const Dot dots[] = {{0, 0, 2},    {10, 10, 1},   {11, 10, 2},
                      {100, 51, 1}, {320, 240, 3}, {639, 479, 1}};
  std::vector<std::uint8_t> screen(640 * 480, 0);
  for (const Dot& d : dots) {
    screen[static_cast<std::size_t>(d.y) * 640 + static_cast<std::size_t>(d.x)] = d.index;
  }

  struct Kind {
    const char* name;
    const char* mark;  // in the container's first bytes
    const char* codec;
  };
  const Kind kinds[] = {
      {"v.mp4", "ftyp", "h264"}, {"v.mkv", "matroska", "h264"}, {"v.WEBM", "webm", "vp9"}};
  const test::TempDir temp;
  const std::string& dir = temp.path();
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    std::string file = dir + "/" + kind.name, error;
    auto recorder = OpenRecorder(file, 30, false, error);
    ASSERT_TRUE(recorder) << error;
    ASSERT_TRUE(recorder->AddFrame({640, 480, screen.data(), registers.data()}, error)) << error;
    ASSERT_TRUE(recorder->Finish(error)) << error;
    EXPECT_NE(test::ReadWholeFile(file).substr(0, 64).find(kind.mark), std::string::npos);
    EXPECT_EQ(
        OutputOf(
            "ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 '" +
            file + "'"),
        std::string(kind.codec) + "\n");
    const std::string picture =
        OutputOf("ffmpeg -v error -i '" + file + "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    ASSERT_EQ(picture.size(), std::size_t{1280} * 960 * 3);
    // The largest difference of a colour component from `want` at (x, y).
    auto differs = [&](int x, int y, const Rgb8& want) {
      const auto* p = reinterpret_cast<const unsigned char*>(picture.data()) +
                      3 * (static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x));
      return std::max(
          {std::abs(p[0] - want.red), std::abs(p[1] - want.green), std::abs(p[2] - want.blue)});
    };
    // Around each dot: its 2 x 2 block, and the ring of pixels just outside
    // it, which show the dot's neighbours (mostly black). The codecs change a
    // component by about 10 here; a bilinear scaler would change them by 60
    // and more.
    for (const Dot& d : dots) {
      int block = 0, ring = 0;  // the largest difference in each
      for (int y = 2 * d.y - 1; y <= 2 * d.y + 2; ++y) {
        for (int x = 2 * d.x - 1; x <= 2 * d.x + 2; ++x) {
          if (x < 0 || y < 0 || x >= 1280 || y >= 960) continue;
          std::uint8_t shown =
              screen[static_cast<std::size_t>(y / 2) * 640 + static_cast<std::size_t>(x / 2)];
          int& worst = x / 2 == d.x && y / 2 == d.y ? block : ring;
          worst = std::max(worst, differs(x, y, colours[shown]));
        }
      }
      EXPECT_LE(block, 32) << "the dot at " << d.x << ", " << d.y;
      EXPECT_LE(ring, 24) << "around the dot at " << d.x << ", " << d.y;
    }
  }
}

// Pictures that stress the compressor: all one index (long codes), noise
// (the dictionary fills and is cleared many times), and a mix.
TEST(Recorder, GifFramesDecodeToTheColoursShown) {
  const test::TempDir temp;
  const std::string& dir = temp.path();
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
}

TEST(Recorder, UnknownKindsAndUncreatableFilesAreRefused) {
  std::string error;
  EXPECT_FALSE(OpenRecorder("/tmp/x.avi", 60, false, error));
  EXPECT_EQ(error, "unknown recording kind (use a name ending in .gif, .mp4, .mkv or .webm)");
  EXPECT_FALSE(OpenRecorder("/nonexistent/dir/x.gif", 60, false, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vimba
