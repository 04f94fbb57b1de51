#include "platform/services/keyboard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process/interrupts.h"
#include "platform/services/key_buffer.h"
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

// The PC BIOS's buffer: 15 keys; what does not fit is dropped.
TEST_F(KeyboardTest, FullBufferHoldsFifteenKeysAndDropsFurtherKeys) {
  int accepted = 0;
  while (PushKey('x', 45)) ++accepted;
  EXPECT_EQ(accepted, 15);
  EXPECT_FALSE(PushKey('q', 16));
  for (int i = 0; i < accepted; ++i) EXPECT_EQ(NextKey(), 'x');
  EXPECT_FALSE(KeyWaiting());
  EXPECT_TRUE(PushKey('q', 16));  // room again
}

// A key source with input waiting: a paste of many keys, then q.
class PastedKeys final : public KeySource {
 public:
  explicit PastedKeys(std::string keys) : keys_(std::move(keys)) {}
  bool PumpKeys(bool) override {
    ++pumps;
    for (char c : keys_) PushKey(static_cast<std::uint8_t>(c), 0);
    keys_.clear();
    return true;
  }
  int pumps = 0;

 private:
  std::string keys_;
};

// Every poll takes all the input that waits, even with keys in the buffer:
// after a paste, the buffer keeps its first 15 keys, and a key typed later
// is read within 15 polls, not after the whole paste.
TEST_F(KeyboardTest, EveryPollTakesAllWaitingInput) {
  PastedKeys source(std::string(3000, 'x'));
  SetKeySource(&source);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 'x');
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(source.pumps, 2);  // the second poll asked too, with keys still waiting
  PastedKeys late("q");
  SetKeySource(&late);
  int polls = 0;
  std::uint8_t key = 0;
  while (key != 'q' && polls < 100 && KeyWaiting()) {
    key = NextKey();
    ++polls;
  }
  EXPECT_EQ(key, 'q');
  EXPECT_LE(polls, 15);
  SetKeySource(nullptr);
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
  for (int i = 0; i < 32 && KeyWaiting(); ++i) last = NextKey();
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
