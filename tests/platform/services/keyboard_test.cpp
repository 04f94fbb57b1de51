#include "platform/services/keyboard.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "platform/services/key_buffer.h"
#include "platform/host/interrupts.h"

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

// The --frames limit: from its frame on, every poll reads q, ahead of keys
// still queued.
TEST_F(KeyboardTest, QuitAtNextPollReadsQAheadOfQueuedKeys) {
  PushKey('a', 30);
  EXPECT_EQ(NextKey(), 'a');
  EXPECT_FALSE(KeyWaiting());
  PushKey('b', 48);
  QuitAtNextPoll();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), kKeyQuit);
  EXPECT_EQ(NextKey(), kKeyQuit);
}

// A close request waits for room in a full buffer instead of being lost.
TEST_F(KeyboardTest, QuitKeyWaitsForRoomInAFullBuffer) {
  while (PushKey('x', 45)) {
  }
  PushQuitKey();
  std::uint8_t last = 0;
  for (int i = 0; i < 256 && KeyWaiting(); ++i) last = NextKey();
  EXPECT_EQ(last, kKeyEscape);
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
