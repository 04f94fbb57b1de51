/*
 * Reads the monotonic clock as one count, widening seconds before they are multiplied.
 */
#include "platform/process/clock.h"

#include <ctime>

namespace vimba {

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

}  // namespace vimba
