#include "platform/headless/progress.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

TEST(Progress, LineNamesSeedFramesRateSizeAndTimeLeft) {
  EXPECT_EQ(ProgressLine::Format(7, 500, 1000, 250, std::nullopt),
            "vimba: seed 7, frame 500/1000, 250 fps, 0:02 left");
  EXPECT_EQ(ProgressLine::Format(4294967295u, 0, 100000, 1000, std::nullopt),
            "vimba: seed 4294967295, frame 0/100000, 1000 fps, 1:40 left");
  EXPECT_EQ(ProgressLine::Format(0, 3, 10, 0, std::nullopt), "vimba: seed 0, frame 3/10");
  // No frame limit: no total and no time left; a recording adds its size.
  EXPECT_EQ(ProgressLine::Format(7, 1234, 0, 140, 12'345'678), "vimba: seed 7, frame 1234, 140 fps, 12.3 MB");
  EXPECT_EQ(ProgressLine::Format(7, 500, 1000, 250, 0), "vimba: seed 7, frame 500/1000, 250 fps, 0.0 MB, 0:02 left");
  EXPECT_EQ(ProgressLine::Format(7, 1000, 1000, 250, std::nullopt), "vimba: seed 7, frame 1000/1000, 250 fps");
}

}  // namespace
}  // namespace vimba
