#include "platform/record/frame_room.h"

#include <algorithm>
#include <cmath>

#include "platform/services/key_buffer.h"

namespace vimba {

FrameRoom::FrameRoom(std::size_t frameBytes, std::size_t mostFrames, std::size_t startFrames)
    : ceiling_(std::max(kFewestFrames, kMostWaitingBytes / std::max<std::size_t>(frameBytes, 1))),
      most_(std::clamp(mostFrames, kFewestFrames, ceiling_)),
      start_(startFrames) {}

void FrameRoom::Gave(std::int64_t nowNs) {
  if (!dry_) return;
  dry_ = false;
  movedNs_ = nowNs;  // the wait for a stalled peer starts here
}

void FrameRoom::Moved(std::int64_t nowNs) { movedNs_ = nowNs; }

void FrameRoom::Took(std::int64_t nowNs) {
  movedNs_ = nowNs;
  if (spanStartNs_ < 0) {
    // The first frame starts the first span: how long the peer took to
    // start is no measure of its pace.
    spanStartNs_ = nowNs;
    return;
  }
  ++spanTaken_;
  const std::int64_t span = nowNs - spanStartNs_;
  if (span < kPaceSpanNs) return;
  const double pace = static_cast<double>(spanTaken_) * 1e9 / static_cast<double>(span);
  if (!paceKnown_) {
    pace_ = pace;
    paceKnown_ = true;
  } else if (spanRanDry_) {
    pace_ = std::max(pace_, pace);  // it kept up: it can do at least this
  } else {
    // A slower span counts at once, so the room follows an encoder that
    // slows down (a program that must end then waits about a second); a
    // faster one counts halfway.
    pace_ = pace < pace_ ? pace : (pace_ + pace) / 2;
  }
  spanStartNs_ = nowNs;
  spanTaken_ = 0;
  spanRanDry_ = false;
}

void FrameRoom::RanDry() {
  dry_ = true;
  spanRanDry_ = true;
}

std::size_t FrameRoom::Frames() const {
  const double wanted = paceKnown_ ? std::floor(pace_ * static_cast<double>(kRoomNs) / 1e9)
                                   : static_cast<double>(start_);
  return std::clamp(static_cast<std::size_t>(std::min(wanted, static_cast<double>(ceiling_))), kFewestFrames,
                    most_);
}

std::size_t FrameRoom::MostFrames() const {
  return std::min(Frames() + static_cast<std::size_t>(kKeysHeld) + 1, ceiling_);
}

std::size_t FrameRoom::Limit() const { return std::min(most_ + static_cast<std::size_t>(kKeysHeld) + 1, ceiling_); }

bool FrameRoom::Stalled(std::int64_t nowNs) const { return !dry_ && nowNs - movedNs_ >= kStallNs; }

std::string TookNothingWords() { return "took nothing for " + std::to_string(kStallNs / 1'000'000'000) + " s"; }

}  // namespace vimba
