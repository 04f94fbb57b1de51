#include "platform/headless/progress.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

TEST(Progress, LineNamesFramesRateSizeAndTimeLeft) {
  EXPECT_EQ(ProgressLine::Format(500, 1000, 250, std::nullopt), "vimba: frame 500/1000, 250 fps, 0:02 left");
  EXPECT_EQ(ProgressLine::Format(0, 100000, 1000, std::nullopt), "vimba: frame 0/100000, 1000 fps, 1:40 left");
  EXPECT_EQ(ProgressLine::Format(3, 10, 0, std::nullopt), "vimba: frame 3/10");
  // No frame limit: no total and no time left; a recording adds its size.
  EXPECT_EQ(ProgressLine::Format(1234, 0, 140, 12'345'678), "vimba: frame 1234, 140 fps, 12.3 MB");
  EXPECT_EQ(ProgressLine::Format(500, 1000, 250, 0), "vimba: frame 500/1000, 250 fps, 0.0 MB, 0:02 left");
  EXPECT_EQ(ProgressLine::Format(1000, 1000, 250, std::nullopt), "vimba: frame 1000/1000, 250 fps");
}

}  // namespace
}  // namespace vimba
