#include "platform/services/random.h"

#include <sys/time.h>

#include <ctime>

namespace vimba {

namespace {

std::uint32_t state = 0;
std::uint32_t runSeed = 0;
std::optional<std::uint32_t> fixedSeed;

std::uint32_t Step() {
  state = state * 1664525u + 1013904223u;
  return state;
}

}  // namespace

std::uint32_t ClockSeedValue(int hours, int minutes, int seconds, int hundredths) {
  return static_cast<std::uint32_t>(((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths);
}

void SeedFromClock() {
  if (fixedSeed) {
    state = *fixedSeed;
  } else {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    state = ClockSeedValue(local.tm_hour, local.tm_min, local.tm_sec,
                           static_cast<int>(now.tv_usec / 10000));
  }
  runSeed = state;
}

Extended RandomReal() {
  // Read the state as signed 32-bit; its magnitude fits in 64 bits even for -2^31.
  std::int64_t s = static_cast<std::int32_t>(Step());
  return static_cast<Extended>(s < 0 ? -s : s) / 2147483648_ext;
}

std::uint16_t RandomBelow(std::uint16_t n) {
  std::uint32_t high = Step() >> 16;
  return n == 0 ? 0 : static_cast<std::uint16_t>(high % n);
}

void FixClockSeed(std::uint32_t seed) { fixedSeed = seed; }
std::uint32_t RunSeed() { return runSeed; }
std::uint32_t RandomState() { return state; }
void SetRandomState(std::uint32_t s) { state = s; }

}  // namespace vimba
