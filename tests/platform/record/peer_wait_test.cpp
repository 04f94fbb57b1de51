#include "platform/record/peer_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/process/clock.h"
#include "platform/process/interrupts.h"
#include "platform/services/key_buffer.h"
#include "support/fixtures.h"

namespace vimba {
namespace {

using Clock = std::chrono::steady_clock;

// The open display: counts how often it is asked for input, offers a key
// the `keyAt`th time and sees the break key typed the `breakAt`th time
// (0: never).
class CountingDisplay final : public KeySource {
 public:
  bool PumpKeys(bool) override {
    ++pumps;
    if (pumps == keyAt) OfferKey('x', 45);
    if (pumps == breakAt) RaiseBreak();
    return true;
  }
  int pumps = 0;
  int keyAt = 0;
  int breakAt = 0;
};

// A queue of `frames` frames for a peer that takes none, the room full.
class PeerWait : public testing::Test {
 protected:
  void SetUp() override {
    filled = Clock::now();
    test::ResetPlatform();
    SetKeySource(&display);
    std::lock_guard<std::mutex> hold(mutex);
    for (std::size_t n = 0; n < room.Frames(); ++n) Give();
  }
  void TearDown() override { test::ResetPlatform(); }

  void Give() {
    ++frames;
    room.Gave(NowNs());
  }
  PeerQueue Queue(std::unique_lock<std::mutex>& lock) {
    return {lock, changed, room, [this] { return frames; }, [this] { return gone; }};
  }

  CountingDisplay display;
  std::mutex mutex;
  std::condition_variable changed;
  FrameRoom room{640 * 480, SIZE_MAX};
  std::size_t frames = 0;
  bool gone = false;
  Clock::time_point filled;  // before the set-up gave its frames
};

// While it waits, the display is asked for input again and again; the key it
// offers lets the frame go on, and so does an interrupt; the frames they let
// in stop at the room's most, where the frame waits for the peer.
TEST_F(PeerWait, TheDisplayAnswersAndAKeyOrAnInterruptGoesOn) {
  display.keyAt = 5;
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_EQ(WaitForRoom(Queue(lock)), WaitEnd::GoOn);
  EXPECT_EQ(display.pumps, 5);
  EXPECT_FALSE(KeyBufferEmpty());  // the program reads the key at its next poll
  FlushKeyboard();
  display.breakAt = 10;
  EXPECT_EQ(WaitForRoom(Queue(lock)), WaitEnd::GoOn);
  EXPECT_EQ(display.pumps, 10);
  while (frames < room.MostFrames()) Give();
  // At the most neither goes on: the peer takes a frame first.
  std::thread peer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::lock_guard<std::mutex> hold(mutex);
    frames = room.Frames() - 1;
    room.Took(NowNs());
    changed.notify_all();
  });
  EXPECT_EQ(WaitForRoom(Queue(lock)), WaitEnd::Room);
  lock.unlock();
  peer.join();
  EXPECT_GT(display.pumps, 20) << "the display was not served while the interrupt waited";
}

// The peer takes a frame: there is room, and no key was needed.
TEST_F(PeerWait, ARoomWhenThePeerTakesAFrame) {
  std::thread peer([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> hold(mutex);
    --frames;
    room.Took(NowNs());
    changed.notify_all();
  });
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_EQ(WaitForRoom(Queue(lock)), WaitEnd::Room);
  lock.unlock();
  peer.join();
  EXPECT_TRUE(KeyBufferEmpty());
}

// A peer that takes nothing for 3 s has stalled, in either wait; one that
// is gone fails it at once.
TEST_F(PeerWait, APeerThatTakesNothingStallsAfterThreeSeconds) {
  std::unique_lock<std::mutex> lock(mutex);
  EXPECT_EQ(WaitForRoom(Queue(lock)), WaitEnd::Stalled);
  const auto waited = Clock::now() - filled;
  EXPECT_GE(waited, std::chrono::seconds(3));
  EXPECT_LT(waited, std::chrono::seconds(20)) << "far longer than 3 s";
  Grace grace;
  EXPECT_EQ(WaitForPeer(Queue(lock), grace), WaitEnd::Stalled);
  gone = true;
  EXPECT_EQ(WaitForRoom(Queue(lock)), WaitEnd::Failed);
  EXPECT_EQ(WaitForPeer(Queue(lock), grace), WaitEnd::Failed);
  frames = 0;
  gone = false;
  EXPECT_EQ(WaitForPeer(Queue(lock), grace), WaitEnd::Done);
}

}  // namespace
}  // namespace vimba
