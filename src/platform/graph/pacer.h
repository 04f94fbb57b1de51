// Fixed-rate pacing from the program's own monotonic clock.
//
// Frames are due at start + n * period. WaitForNextFrame sleeps (never spins)
// until the next one is due, so lateness never accumulates into drift: a
// frame that comes late is made up by the next ones and the average rate
// stays at the requested one. Only when the schedule falls more than a
// quarter of a second behind (a suspended machine) does it restart from now,
// instead of rushing through a burst. Pacing never changes what is computed.
#pragma once

#include <cstdint>

namespace vimba {

class Pacer {
 public:
  // `fps` frames per second; 0 means no pacing at all.
  explicit Pacer(int fps);
  void WaitForNextFrame();
  // Moves the schedule on by one frame and returns when that frame is due,
  // on the program's clock (0 when not pacing), for a caller that has work
  // to do while it waits.
  std::int64_t TakeNextDue();
  // The nanoseconds between frames (0 when not pacing).
  std::int64_t PeriodNs() const { return period_; }

  // When the next frame is due, after one due at `previous` (0: none yet),
  // with the clock at `now`.
  static std::int64_t NextDue(std::int64_t previous, std::int64_t now, std::int64_t period);

  // How far behind the schedule may fall and still be made up.
  static constexpr std::int64_t kCatchUpNs = 250'000'000;

 private:
  std::int64_t period_;
  std::int64_t next_ = 0;
};

}  // namespace vimba
