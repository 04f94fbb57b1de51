// ClockSeed: a module without operations; its initialisation seeds the random
// source from the time of day.
#pragma once

namespace vimba {

void InitClockSeed();

}  // namespace vimba
