#include "platform/pacer.h"

#include <cerrno>
#include <ctime>

namespace vimba {

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

}  // namespace

Pacer::Pacer(int fps) : period_(fps > 0 ? kNsPerSecond / fps : 0) {}

std::int64_t Pacer::NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * kNsPerSecond + t.tv_nsec;
}

void Pacer::WaitForNextFrame() {
  if (period_ == 0) return;
  std::int64_t now = NowNs();
  std::int64_t due = next_ + period_;
  if (next_ == 0 || now - due > 2 * period_) due = now;  // first frame, or far behind: restart
  next_ = due;
  timespec wake{static_cast<time_t>(due / kNsPerSecond), static_cast<long>(due % kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

}  // namespace vimba
