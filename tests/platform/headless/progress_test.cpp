#include "platform/headless/progress.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

TEST(Progress, LineNamesSeedFramesRateAndTimeLeft) {
  EXPECT_EQ(ProgressLine::Format(7, 500, 1000, 250), "vimba: seed 7, frame 500/1000, 250 fps, 0:02 left");
  EXPECT_EQ(ProgressLine::Format(4294967295u, 0, 100000, 1000),
            "vimba: seed 4294967295, frame 0/100000, 1000 fps, 1:40 left");
  EXPECT_EQ(ProgressLine::Format(0, 3, 10, 0), "vimba: seed 0, frame 3/10");
}

}  // namespace
}  // namespace vimba
