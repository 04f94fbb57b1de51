// How many frames of a recording may wait for its peer (the video encoder,
// the GIF's writers and the disk under them), from the pace the peer has
// shown, and when the peer counts as stalled.
//
// The pace is the frames the peer took per second, over spans of at least
// 500 ms from its first frame on: a slower span counts at once, a faster one
// halfway. A span in which the peer ran out of frames shows only that it
// keeps up: it may raise the pace, never lower it. Until one span is over the room is a default (small for an encoder,
// whose speed is unknown). The room is what the peer finishes in about a
// second at its pace (so a program that must end has its recording complete
// about a second later), never less than 2 frames and never more than 64 MB
// of frames. A key, a close request or an interrupt may let a few more
// frames in, as many as the keyboard holds keys (services/key_buffer.h) and
// one more, within the 64 MB: the program reads one key a frame. A peer that
// has frames to take and takes nothing for 3 s is stalled.
//
// Times are the program's clock (process/clock.h) in ns, passed in. Not
// thread-safe: the recorder keeps it under its queue's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vimba {

inline constexpr std::int64_t kPaceSpanNs = 500'000'000;
inline constexpr std::int64_t kRoomNs = 1'000'000'000;
inline constexpr std::int64_t kStallNs = 3'000'000'000;
inline constexpr std::size_t kStartFrames = 15;
inline constexpr std::size_t kFewestFrames = 2;
inline constexpr std::size_t kMostWaitingBytes = std::size_t{64} << 20;

class FrameRoom {
 public:
  // `frameBytes`: the memory one waiting frame holds. `mostFrames`: the most
  // that need wait at all (a headless run keeps both sides busy with a few).
  // `startFrames`: the room until the peer has shown its pace.
  FrameRoom(std::size_t frameBytes, std::size_t mostFrames, std::size_t startFrames = kStartFrames);

  // The program handed the peer a frame: a peer that had run dry has
  // something to take from now on.
  void Gave(std::int64_t nowNs);
  // The peer took part of a frame.
  void Moved(std::int64_t nowNs);
  // The peer took a whole frame.
  void Took(std::int64_t nowNs);
  // The peer took every frame it was given and waits for the next.
  void RanDry();

  // Frames that may wait now.
  std::size_t Frames() const;
  // Frames that may wait when the program must go on to read a key or to
  // act on an interrupt.
  std::size_t MostFrames() const;
  // The most frames that ever wait.
  std::size_t Limit() const;
  // True once the peer has shown its pace.
  bool PaceKnown() const { return paceKnown_; }
  // True when the peer has frames to take and took nothing for 3 s.
  bool Stalled(std::int64_t nowNs) const;

 private:
  const std::size_t ceiling_;  // frames in 64 MB
  const std::size_t most_;
  const std::size_t start_;
  double pace_ = 0;  // frames per second
  bool paceKnown_ = false;
  std::int64_t spanStartNs_ = -1;  // -1: no frame taken yet
  std::uint64_t spanTaken_ = 0;
  bool spanRanDry_ = false;
  bool dry_ = true;  // the peer waits for frames: it is not stalled
  std::int64_t movedNs_ = 0;
};

// The words for a stalled peer: "took nothing for 3 s".
std::string TookNothingWords();

}  // namespace vimba
