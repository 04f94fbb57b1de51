#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include "platform/break_key.h"
#include "platform/frames.h"
#include "support/fixtures.h"

namespace vimba {
namespace {

class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override { test::ResetPlatform(); }
  void TearDown() override { test::ResetPlatform(); }
};

TEST_F(KeyboardTest, NothingWaitsAtStart) { EXPECT_FALSE(KeyWaiting()); }

TEST_F(KeyboardTest, OrdinaryKeysComeInOrder) {
  PushKey('a', 30);
  PushKey('Q', 16);
  EXPECT_TRUE(KeyWaiting());
  EXPECT_TRUE(KeyWaiting());  // the test consumes nothing
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_EQ(NextKey(), 'Q');
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, ExtendedKeyGivesZeroThenItsScanCode) {
  PushKey(0, 113);  // Alt+F10
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 0);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyQuit);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, FullBufferDropsFurtherKeys) {
  int accepted = 0;
  while (PushKey('x', 45)) ++accepted;
  EXPECT_EQ(accepted, 255);
  for (int i = 0; i < accepted; ++i) NextKey();
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyboardTest, FrameLimitReadsQAtThatFramesPoll) {
  SetFrameLimit(2);
  PushKey('a', 30);
  CountFrame();
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_FALSE(KeyWaiting());
  CountFrame();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyQuit);
}

using KeyboardDeathTest = KeyboardTest;

TEST_F(KeyboardDeathTest, BreakKeyEndsWithStatus255AtTheNextRead) {
  EXPECT_EXIT(
      {
        PushKey('a', 30);
        RaiseBreak();
        if (KeyWaiting()) NextKey();
      },
      testing::ExitedWithCode(255), "");
}

TEST_F(KeyboardTest, CtrlCAsAnOrdinaryKeyEndsNothing) {
  PushKey(3, 46);
  EXPECT_EQ(NextKey(), 3);
  EXPECT_FALSE(BreakRaised());
}

}  // namespace
}  // namespace vimba
