// The encoder's frames: BT.601 studio-range colours, each pixel a 2 x 2 block
// of luma with its own chroma sample, and the very bytes ffmpeg makes when it
// converts and doubles a palette picture itself.
#include "platform/record/video_frame.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/graph/colours.h"
#include "platform/record/video_recorder.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

TEST(VideoFrame, PrimariesInStudioRange) {
  struct Case {
    std::uint8_t r, g, b;
    int y, u, v;
  };
  for (const Case& c : {Case{0, 0, 0, 16, 128, 128}, Case{255, 255, 255, 235, 128, 128},
                        Case{255, 0, 0, 81, 90, 240}, Case{0, 255, 0, 145, 54, 34},
                        Case{0, 0, 255, 41, 240, 110}}) {
    const Yuv8 yuv = RgbToYuv601(c.r, c.g, c.b);
    EXPECT_EQ((std::vector<int>{yuv.y, yuv.u, yuv.v}), (std::vector<int>{c.y, c.u, c.v}))
        << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

// A 3 x 2 picture: luma doubled both ways, chroma one sample per pixel.
TEST(VideoFrame, EachPixelIsATwoByTwoBlock) {
  std::vector<std::uint8_t> registers(768, 0);
  registers[3 * 1] = 63;  // index 1 red, index 2 white, the rest black
  registers[3 * 2] = registers[3 * 2 + 1] = registers[3 * 2 + 2] = 63;
  const std::uint8_t indices[] = {0, 1, 2, 2, 1, 0};
  std::vector<std::uint8_t> out(DoubledYuvBytes(3, 2));
  ASSERT_EQ(out.size(), 36u);
  DoubledYuv420(indices, 3, 2, registers.data(), out.data());
  const std::vector<std::uint8_t> luma = {16,  16,  81, 81, 235, 235, 16,  16,  81, 81, 235, 235,
                                          235, 235, 81, 81, 16,  16,  235, 235, 81, 81, 16,  16};
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 24), luma);
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 24, out.begin() + 30),
            (std::vector<std::uint8_t>{128, 90, 128, 128, 90, 128}));
  EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 30, out.end()),
            (std::vector<std::uint8_t>{128, 240, 128, 128, 240, 128}));
}

// Random pictures in random palettes (every pixel's neighbours of another
// colour): ffmpeg's own conversion of the palette picture, scaled 2x by
// nearest neighbour and subsampled to 4:2:0, gives the same bytes.
TEST(VideoFrame, TheSameBytesAsFfmpegsConversion) {
  if (!VideoEncoderInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  constexpr int kWidth = 64, kHeight = 48, kFrames = 8;
  const test::TempDir temp;
  const std::string& dir = temp.path();
  std::mt19937 random(7);
  std::string pal8, ours;
  for (int n = 0; n < kFrames; ++n) {
    std::vector<std::uint8_t> indices(kWidth * kHeight), registers(768);
    for (auto& i : indices) i = static_cast<std::uint8_t>(random());
    for (auto& r : registers) r = static_cast<std::uint8_t>(random() & 0x3F);
    pal8.append(indices.begin(), indices.end());
    const RgbPalette rgb = RegistersToRgb(registers.data());
    for (const Rgb8& c : rgb)
      pal8 +=
          {static_cast<char>(c.blue), static_cast<char>(c.green), static_cast<char>(c.red), '\xff'};
    std::vector<std::uint8_t> yuv(DoubledYuvBytes(kWidth, kHeight));
    DoubledYuv420(indices.data(), kWidth, kHeight, registers.data(), yuv.data());
    ours.append(yuv.begin(), yuv.end());
  }
  std::ofstream(dir + "/in.pal8", std::ios::binary) << pal8;
  const std::string command =
      "ffmpeg -v error -nostdin -f rawvideo -pix_fmt pal8 -video_size 64x48 -i '" + dir +
      "/in.pal8' -vf format=yuv444p,scale=iw*2:ih*2:flags=neighbor,format=yuv420p "
      "-f rawvideo -pix_fmt yuv420p -y '" +
      dir + "/out.yuv'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  EXPECT_TRUE(test::ReadWholeFile(dir + "/out.yuv") == ours);
}

}  // namespace
}  // namespace vimba
