#include "platform/record/gif_pipeline.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/record/gif_lzw.h"

namespace vimba {
namespace {

// Frames whose first index is their number, so the order shows.
std::vector<std::uint8_t> Screen(int number) {
  std::vector<std::uint8_t> screen(64 * 48);
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>((i * 7 + number * 13) % 251);
  screen[0] = static_cast<std::uint8_t>(number);
  return screen;
}

TEST(GifPipeline, FramesComeBackInOrderCompressedAsOneEncoderWould) {
  for (int workers : {1, 2, 4}) {
    std::vector<int> order;
    std::vector<std::vector<std::uint8_t>> blocks;
    GifPipeline pipeline(workers, [&](const CompressedFrame& frame) {
      order.push_back(frame.indices[0]);
      blocks.push_back(frame.blocks);
      return true;
    });
    std::array<std::uint8_t, 768> registers{};
    for (int n = 0; n < 40; ++n) {
      std::vector<std::uint8_t> screen = Screen(n);
      ASSERT_TRUE(pipeline.Add({64, 48, screen.data(), registers.data()}));
    }
    ASSERT_TRUE(pipeline.Drain());
    ASSERT_EQ(order.size(), 40u) << workers << " workers";
    GifLzwEncoder encoder;
    std::vector<std::uint8_t> expected;
    for (int n = 0; n < 40; ++n) {
      EXPECT_EQ(order[static_cast<std::size_t>(n)], n);
      std::vector<std::uint8_t> screen = Screen(n);
      encoder.Encode(screen.data(), screen.size(), expected);
      EXPECT_EQ(blocks[static_cast<std::size_t>(n)], expected) << "frame " << n;
    }
  }
}

TEST(GifPipeline, AFailedWriteStopsTheRecording) {
  int writes = 0;
  GifPipeline pipeline(2, [&](const CompressedFrame&) { return ++writes < 3; });
  std::array<std::uint8_t, 768> registers{};
  std::vector<std::uint8_t> screen = Screen(1);
  bool refused = false;
  for (int n = 0; n < 50 && !refused; ++n) refused = !pipeline.Add({64, 48, screen.data(), registers.data()});
  EXPECT_TRUE(refused);
  EXPECT_FALSE(pipeline.Drain());
  EXPECT_EQ(writes, 3);  // nothing more is written after the failure
}

}  // namespace
}  // namespace vimba
