// The yardstick for the headless run: the demo's whole computation written
// straight through, the way a plain C program would, with no platform layer
// and no function boundaries inside a frame. It follows the same number rules
// with the same number services (numbers/numbers.h: the extended type, its
// constants, the correctly rounded sine; every store rounded to single or
// double precision) and gives the same screens and colour registers as the
// program, which a test checks. It is what the compiler can make of the arithmetic itself; it
// is not shipped and it is not a second implementation of the program.
#pragma once

#include <cstdint>

namespace vimba::baseline {

struct State {
  std::uint32_t random = 0;
  double seeds[101] = {};
  float px[301] = {}, py[301] = {}, pz[301] = {};
  float angleX = 0, angleY = 0, angleZ = 0;
  float phase = 0;
  std::int32_t frame = 0;
  std::int16_t trailX[4500] = {}, trailY[4500] = {};
  int trailPos = 0;
  std::uint8_t palette[768] = {};    // 6-bit DAC values, 0..63
  std::uint8_t registers[768] = {};  // the colour registers after the last upload
  std::uint8_t screen[640 * 480] = {};
  bool fault = false;  // an invalid operation, division by zero or overflow
};

// The start-up with a fixed seed: seed table, particles, random gradient
// palette, then the reset colour table.
void Start(State& s, std::uint32_t seed);

// `frames` frames of the animation, with no key read.
void Run(State& s, std::int64_t frames);

}  // namespace vimba::baseline
