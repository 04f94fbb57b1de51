#include "seeds/clockseed.h"

#include "platform/random.h"

namespace vimba {

void InitClockSeed() { SeedFromClock(); }

}  // namespace vimba
