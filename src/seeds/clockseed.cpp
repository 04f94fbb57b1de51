#include "seeds/clockseed.h"

#include "platform/services/random.h"

namespace vimba {

void InitClockSeed() { SeedFromClock(); }

}  // namespace vimba
