#include "platform/present/window_title.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

// The seed always leads (tests and users find the window by it); what the
// window is doing follows.
TEST(WindowTitle, TheSeedThenWhatTheWindowIsDoing) {
  EXPECT_EQ(WindowTitle(7, false, false, ""), "vimba - seed 7");
  EXPECT_EQ(WindowTitle(7, true, false, ""), "vimba - seed 7 - \u25CF REC");
  EXPECT_EQ(WindowTitle(7, true, true, "saved vimba-x.png"), "vimba - seed 7 - \u25CF REC - paused - saved vimba-x.png");
  EXPECT_EQ(WindowTitle(4294967295u, false, true, ""), "vimba - seed 4294967295 - paused");
}

}  // namespace
}  // namespace vimba
