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

// A key source with input waiting, as a display offers what it read: a
// paste of many keys, then q.
class PastedKeys final : public KeySource {
 public:
  explicit PastedKeys(std::string keys) : keys_(std::move(keys)) {}
  bool PumpKeys(bool) override {
    ++pumps;
    for (char c : keys_) OfferKey(static_cast<std::uint8_t>(c), 0);
    keys_.clear();
    return true;
  }
  int pumps = 0;

 private:
  std::string keys_;
};

// Reads keys as the frame loop does, one a poll, until q or `most` reads;
// returns the number of reads that took to reach q (0: never).
int ReadsToQuit(int most) {
  for (int reads = 1; reads <= most && KeyWaiting(); ++reads) {
    if (NextKey() == kKeyQuit) return reads;
  }
  return 0;
}

// Every poll takes all the input that waits, even with keys in the buffer:
// after a paste, the buffer keeps 15 keys and 15 more wait for room, and a
// key typed later is read within 30 polls, not after the whole paste.
TEST_F(KeyboardTest, EveryPollTakesAllWaitingInput) {
  PastedKeys source(std::string(3000, 'x'));
  SetKeySource(&source);
  ASSERT_TRUE(KeyWaiting());
  EXPECT_EQ(NextKey(), 'x');
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(source.pumps, 2);  // the second poll asked too, with keys still waiting
  PastedKeys late("q");
  SetKeySource(&late);
  int reads = ReadsToQuit(100);
  EXPECT_GE(reads, 1);
  EXPECT_LE(reads, 30);
  SetKeySource(nullptr);
}

// A q at the end of a flood that came in one read is never lost: the keys
// the buffer cannot take wait for room, the oldest of them giving way to
// newer ones, so q is read within 30 reads whatever came before it. Up to
// 30 keys nothing is lost and the order is kept.
TEST_F(KeyboardTest, AQuitAfterAFloodInOneReadIsRead) {
  for (std::size_t flood : {0, 1, 14, 15, 16, 29, 30, 31, 100, 4096}) {
    test::ResetPlatform();
    std::string typed;
    for (std::size_t i = 0; i < flood; ++i) typed += static_cast<char>('a' + i % 16);
    PastedKeys source(typed + "q");
    SetKeySource(&source);
    std::string read;
    while (KeyWaiting()) {
      std::uint8_t key = NextKey();
      read += static_cast<char>(key);
      if (key == kKeyQuit) break;
    }
    EXPECT_EQ(read.back(), 'q') << flood << " keys before q";
    EXPECT_LE(read.size(), 30u) << flood << " keys before q";
    if (flood < 30) {
      EXPECT_EQ(read, typed + "q") << flood << " keys before q";
    }
    SetKeySource(nullptr);
  }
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
