#include "platform/graph/pacer.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/process/clock.h"

namespace vimba {

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

}  // namespace

Pacer::Pacer(int fps) : period_(fps > 0 ? kNsPerSecond / fps : 0) {}

std::int64_t Pacer::NextDue(std::int64_t previous, std::int64_t now, std::int64_t period) {
  if (previous == 0) return now;  // the first frame
  std::int64_t due = previous + period;
  // A short stall (the process was not scheduled) is made up by the next
  // frames, so the average rate holds; after a long one (the machine was
  // suspended) the schedule restarts rather than rushing through a burst.
  std::int64_t catchUp = std::max(kCatchUpNs, 2 * period);
  return now - due > catchUp ? now : due;
}

std::int64_t Pacer::TakeNextDue() {
  if (period_ == 0) return 0;
  next_ = NextDue(next_, NowNs(), period_);
  return next_;
}

void Pacer::WaitForNextFrame() {
  if (period_ == 0) return;
  std::int64_t due = TakeNextDue();
  timespec wake{static_cast<time_t>(due / kNsPerSecond), static_cast<long>(due % kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

}  // namespace vimba
