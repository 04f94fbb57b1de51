// Fixed-rate pacing from the program's own monotonic clock.
//
// Frames are due at start + n * period. WaitForNextFrame sleeps (never spins)
// until the next one is due. A frame that comes late is not made up for by a
// burst: once the schedule is more than two periods behind, it restarts from
// now, so lateness never accumulates into drift and the average rate stays
// at the requested one. Pacing never changes what is computed.
#pragma once

#include <cstdint>

namespace vimba {

class Pacer {
 public:
  // `fps` frames per second; 0 means no pacing at all.
  explicit Pacer(int fps);
  void WaitForNextFrame();
  // The nanoseconds between frames (0 when not pacing).
  std::int64_t PeriodNs() const { return period_; }

  // The monotonic clock, in nanoseconds.
  static std::int64_t NowNs();

 private:
  std::int64_t period_;
  std::int64_t next_ = 0;
};

}  // namespace vimba
