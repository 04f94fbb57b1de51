#include "platform/record/encoder_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace vimba {
namespace {

// What the encoder said, read back as the failure's cause: its last line of
// its own, not a continuation, without control characters, cut short.
TEST(EncoderLog, KeepsTheLastLineOfItsOwn) {
  struct Case {
    std::string said;
    std::string last;
    const char* what;
  };
  const Case cases[] = {
      {"", "", "nothing"},
      {"Unknown encoder 'libx264'\n", "Unknown encoder 'libx264'", "one line"},
      {"first\nsecond\n", "second", "the last of two"},
      {"av_interleaved_write_frame(): failed\n    Last message repeated 19 times\n",
       "av_interleaved_write_frame(): failed", "a continuation is skipped"},
      {"no line end", "no line end", "a line without its end"},
      {"\x1b[31mred\x1b[0m\r\n", "[31mred[0m", "control characters dropped"},
      {std::string(500, 'x') + "\n", std::string(200, 'x'), "cut at 200 bytes"},
  };
  for (const Case& c : cases) {
    EncoderLog log;
    std::string error;
    ASSERT_TRUE(log.Open(error)) << error;
    ASSERT_EQ(write(log.WriteEnd(), c.said.data(), c.said.size()), static_cast<ssize_t>(c.said.size()));
    EXPECT_EQ(log.LastLine(), c.last) << c.what;
  }
}

// Reading never waits: an encoder that has said nothing yet leaves the log empty.
TEST(EncoderLog, DrainingAnEmptyPipeDoesNotWait) {
  EncoderLog log;
  std::string error;
  ASSERT_TRUE(log.Open(error)) << error;
  log.Drain();
  EXPECT_EQ(log.LastLine(), "");
  EXPECT_EQ(EncoderFailure("the video encoder stopped taking frames", log, -1),
            "the video encoder stopped taking frames");
  ASSERT_EQ(write(log.WriteEnd(), "gone\n", 5), 5);
  EXPECT_EQ(EncoderFailure("ffmpeg could not make the video", log, -1), "ffmpeg could not make the video: gone");
}

}  // namespace
}  // namespace vimba
