// Random source and clock.
//
// One 32-bit state shared by every draw. Each draw first advances the state by
// one step of a linear congruential generator (state * 1664525 + 1013904223,
// mod 2^32) and then derives its result from the new state.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/numbers/numbers.h"

namespace vimba {

// Sets the state from the local time of day:
// ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths.
// With a fixed seed (FixClockSeed) it sets that seed instead.
void SeedFromClock();

// One step, then |s| / 2^31 with s the new state read as signed 32-bit: 0..1.
Extended RandomReal();

// One step, then (new state >> 16) mod n; 0 when n is 0.
std::uint16_t RandomBelow(std::uint16_t n);

// Makes every later SeedFromClock set `seed` (the --seed option).
void FixClockSeed(std::uint32_t seed);

// The state as the last SeedFromClock set it: the seed that repeats the run.
std::uint32_t RunSeed();

// Direct access to the state, for tests and tools.
std::uint32_t RandomState();
void SetRandomState(std::uint32_t state);

// The clock reading SeedFromClock uses, exposed for tests.
std::uint32_t ClockSeedValue(int hours, int minutes, int seconds, int hundredths);

}  // namespace vimba
