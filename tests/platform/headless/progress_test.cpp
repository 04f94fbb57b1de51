#include "platform/headless/progress.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

TEST(Progress, LineNamesFramesRateAndTimeLeft) {
  EXPECT_EQ(ProgressLine::Format(500, 1000, 250), "vimba: frame 500/1000, 250 fps, 0:02 left");
  EXPECT_EQ(ProgressLine::Format(0, 100000, 1000), "vimba: frame 0/100000, 1000 fps, 1:40 left");
  EXPECT_EQ(ProgressLine::Format(3, 10, 0), "vimba: frame 3/10");
}

}  // namespace
}  // namespace vimba
