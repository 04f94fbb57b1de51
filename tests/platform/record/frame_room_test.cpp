#include "platform/record/frame_room.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/services/key_buffer.h"

namespace vimba {
namespace {

constexpr std::size_t kVideoFrame = 640 * 480 + 768;  // a queued video frame's bytes
constexpr std::int64_t kUs = 1'000;
constexpr std::int64_t kMs = 1'000'000;

// The peer takes `frames` frames, one every `everyUs` microseconds, from
// `fromMs` on; returns the time of the last, in ms.
std::int64_t TakeEvenly(FrameRoom& room, int frames, std::int64_t everyUs, std::int64_t fromMs) {
  std::int64_t at = fromMs * kMs;
  for (int n = 0; n < frames; ++n, at += everyUs * kUs) {
    room.Gave(at);
    room.Took(at);
  }
  return (at - everyUs * kUs) / kMs;
}

// The room is about one second of the pace shown, from a small default, and
// an encoder's slow start-up counts for nothing.
TEST(FrameRoom, HoldsAboutOneSecondOfThePaceShown) {
  struct Case {
    const char* what;
    int frames;
    std::int64_t everyUs;
    std::size_t room;
  };
  const Case cases[] = {
      {"no frame taken yet", 0, 50'000, kStartFrames},
      {"less than a span", 8, 50'000, kStartFrames},  // 350 ms from the first frame
      {"20 frames a second", 40, 50'000, 20},
      {"40 frames a second", 80, 25'000, 40},
      {"one frame in 2 s: never fewer than 2", 3, 2'000'000, kFewestFrames},
      {"2000 frames a second: no more than 64 MB", 4000, 500, kMostWaitingBytes / kVideoFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameRoom room(kVideoFrame, SIZE_MAX);
    // The first frame comes after a start-up of 2 s, which is no pace.
    room.Gave(0);
    TakeEvenly(room, c.frames, c.everyUs, 2000);
    EXPECT_EQ(room.Frames(), c.room);
    EXPECT_EQ(room.PaceKnown(), c.room != kStartFrames);
  }
}

// A headless run needs only a few frames waiting, however fast the encoder.
TEST(FrameRoom, NeverMoreThanAskedFor) {
  FrameRoom room(kVideoFrame, 8);
  EXPECT_EQ(room.Frames(), 8u);
  TakeEvenly(room, 200, 5'000, 0);  // 200 a second
  EXPECT_EQ(room.Frames(), 8u);
  EXPECT_EQ(room.MostFrames(), 8u + kKeysHeld + 1);
}

// Keys let in as many frames more as the keyboard holds keys, and one for
// the close request behind them; within 64 MB.
TEST(FrameRoom, KeysLetInAsManyFramesAsKeysAreHeld) {
  FrameRoom room(kVideoFrame, SIZE_MAX);
  TakeEvenly(room, 40, 50'000, 0);
  EXPECT_EQ(room.MostFrames(), 20u + kKeysHeld + 1);
  FrameRoom large(20 << 20, SIZE_MAX);  // 20 MB frames: three fit in 64 MB
  EXPECT_EQ(large.Frames(), 3u);
  EXPECT_EQ(large.MostFrames(), 3u);
}

// A span in which the peer ran out of frames says only that it keeps up: it
// raises the pace and never lowers it; a span with frames waiting throughout
// measures it: a slower one at once, a faster one halfway.
TEST(FrameRoom, ASpanThatRanDryNeverLowersThePace) {
  FrameRoom room(kVideoFrame, SIZE_MAX);
  std::int64_t at = TakeEvenly(room, 61, 10'000, 0);  // 100 a second, frames always waiting
  ASSERT_EQ(room.Frames(), 100u);
  // Then a display at 20 frames a second: the encoder waits for each.
  for (int n = 0; n < 20; ++n) {
    at += 50;
    room.RanDry();
    room.Gave(at * kMs);
    room.Took(at * kMs);
  }
  EXPECT_EQ(room.Frames(), 100u);
  // The encoder slows to 10 a second with frames waiting: the first span
  // with frames waiting throughout counts at once.
  for (int n = 0; n < 9; ++n) {
    at += 100;
    room.Took(at * kMs);
  }
  EXPECT_EQ(room.Frames(), 10u);
  // Then 30 a second: halfway there per span.
  for (int n = 0; n < 16; ++n) {
    at += 33;
    room.Took(at * kMs);
  }
  EXPECT_EQ(room.Frames(), 20u);
}

// Stalled: frames wait and the peer took nothing, not even part of a frame,
// for 3 s. Waiting for frames is no stall, and the clock starts again when
// frames come.
TEST(FrameRoom, StalledAfterThreeSecondsWithNothingTaken) {
  constexpr std::int64_t s = 1'000'000'000;
  FrameRoom room(kVideoFrame, SIZE_MAX);
  EXPECT_FALSE(room.Stalled(100 * s)) << "nothing given";
  room.Gave(10 * s);
  EXPECT_FALSE(room.Stalled(13 * s - 1));
  EXPECT_TRUE(room.Stalled(13 * s));
  room.Moved(12 * s);
  EXPECT_FALSE(room.Stalled(14 * s));
  EXPECT_TRUE(room.Stalled(15 * s));
  room.Took(15 * s);
  room.RanDry();
  EXPECT_FALSE(room.Stalled(60 * s)) << "it waits for frames";
  room.Gave(60 * s);
  room.Gave(61 * s);  // more frames: the clock runs from the first
  EXPECT_FALSE(room.Stalled(63 * s - 1));
  EXPECT_TRUE(room.Stalled(63 * s));
  EXPECT_EQ(TookNothingWords(), "took nothing for 3 s");
}

}  // namespace
}  // namespace vimba
