// The program's own monotonic clock.
#pragma once

#include <cstdint>

namespace vimba {

// Nanoseconds of CLOCK_MONOTONIC: never set back, unaffected by the time of day.
std::int64_t NowNs();

}  // namespace vimba
