#include "baseline.h"

#include <cstring>
#include <initializer_list>

#include "platform/numbers/numbers.h"

namespace vimba::baseline {

namespace {

// The program's number rules: its extended type, constants and sine.
using vimba::Extended;
using vimba::operator""_ext;  // NOLINT(misc-unused-using-decls): used; consteval calls hide it

std::uint32_t Step(State& s) { return s.random = s.random * 1664525u + 1013904223u; }

Extended RandomReal(State& s) {
  std::int64_t v = static_cast<std::int32_t>(Step(s));
  return static_cast<Extended>(v < 0 ? -v : v) / 2147483648_ext;
}

unsigned RandomBelow(State& s, unsigned n) {
  unsigned high = Step(s) >> 16;
  return n == 0 ? 0 : high % n;
}

std::int32_t Trunc(Extended v) { return vimba::TruncToInt32(v); }

struct Colour {
  double red, green, blue;
};

double Compress(double t) { return static_cast<Extended>(t) * 0.75_ext + 16; }

void RandomPalette(State& s) {
  Colour current{20, 0, 40};
  int next = 1;
  while (next < 255) {
    if (RandomReal(s) < 0.25_ext) {
      current.red = RandomBelow(s, 16) + 16;
      current.green = RandomBelow(s, 16);
      current.blue = RandomBelow(s, 16);
    }
    Colour target{};
    for (;;) {
      target.red = RandomBelow(s, 64);
      target.green = RandomBelow(s, 64);
      target.blue = RandomBelow(s, 64);
      bool compressed = false;
      for (double* channel : {&target.red, &target.green, &target.blue}) {
        if (RandomReal(s) < 0.33_ext) {
          *channel = Compress(*channel);
          compressed = true;
        }
      }
      if (!compressed) {
        unsigned which = RandomBelow(s, 3);
        double* channel = which == 0 ? &target.red : which == 1 ? &target.green : &target.blue;
        *channel = Compress(*channel);
      }
      Extended a = static_cast<Extended>(current.red) + current.green + current.blue;
      Extended b = static_cast<Extended>(target.red) + target.green + target.blue;
      Extended d = a - b;
      if ((d < 0 ? -d : d) > 90) break;
    }
    unsigned inner = RandomBelow(s, 128);
    int length = static_cast<int>(RandomBelow(s, inner) + 8);
    if (next + length > 250) length = 255 - next;
    Colour increment{};
    increment.red = (static_cast<Extended>(target.red) - current.red) / length;
    increment.green = (static_cast<Extended>(target.green) - current.green) / length;
    increment.blue = (static_cast<Extended>(target.blue) - current.blue) / length;
    for (int k = 0; k < length; ++k) {
      s.palette[3 * next] = static_cast<std::uint8_t>(Trunc(current.red));
      s.palette[3 * next + 1] = static_cast<std::uint8_t>(Trunc(current.green));
      s.palette[3 * next + 2] = static_cast<std::uint8_t>(Trunc(current.blue));
      current.red = static_cast<Extended>(current.red) + increment.red;
      current.green = static_cast<Extended>(current.green) + increment.green;
      current.blue = static_cast<Extended>(current.blue) + increment.blue;
      ++next;
    }
  }
}

void Upload(State& s) {
  for (int k = 0; k < 255 * 3; ++k) s.registers[3 + k] = s.palette[k] & 0x3F;
}

void CheckFaults(State& s) {
  if (vimba::ArithmeticFaults() != vimba::kFaultNone) s.fault = true;
}

}  // namespace

void Start(State& s, std::uint32_t seed) {
  s = State{};
  s.random = seed;
  for (double& entry : s.seeds) entry = static_cast<double>(RandomReal(s));
  vimba::ClearArithmeticFaults();
  s.phase = static_cast<Extended>(s.seeds[3]) * 100;
  for (int i = 1; i <= 300; ++i) {
    s.px[i] = static_cast<Extended>(i) / 10000 + 0.2_ext;
    s.py[i] = static_cast<Extended>(i) / 10000 + 0.2_ext;
    s.pz[i] = static_cast<Extended>(i) / 10000 + 15.2_ext;
  }
  RandomPalette(s);
  Upload(s);
  std::memset(s.palette, 0, sizeof s.palette);
  for (int i = 1; i <= 16; ++i) {
    auto v = static_cast<std::uint8_t>(63 - 4 * (i - 1));
    s.palette[3 * i] = s.palette[3 * i + 1] = s.palette[3 * i + 2] = v;
  }
  CheckFaults(s);
}

void Run(State& s, std::int64_t frames) {
  constexpr Extended kTwo31 = 2147483648.0_ext;
  const float sigma = 5, rho = 15, beta = 1;
  for (std::int64_t n = 0; n < frames && !s.fault; ++n) {
    vimba::ClearArithmeticFaults();
    // The view angles.
    s.angleX = static_cast<Extended>(s.seeds[0]) / 100 + s.angleX;
    s.angleY = static_cast<Extended>(s.seeds[1]) / 100 + s.angleY;
    s.angleZ = static_cast<Extended>(s.seeds[2]) / 100 + s.angleZ;
    // One Euler step of every particle.
    Extended sine = vimba::Sine(0.11_ext * s.phase);
    float timeStep = sine * sine * 0.02_ext + 0.025_ext;
    timeStep = static_cast<Extended>(timeStep) * 1800 / 3000;
    for (int i = 1; i <= 300; ++i) {
      float x = s.px[i], y = s.py[i], z = s.pz[i];
      float dx = -static_cast<Extended>(sigma) * x + static_cast<Extended>(sigma) * y;
      float dy = static_cast<Extended>(rho) * x + y - static_cast<Extended>(z) * x;
      float dz = -static_cast<Extended>(beta) * z + static_cast<Extended>(x) * y;
      s.px[i] = static_cast<Extended>(dx) * timeStep + x;
      s.py[i] = static_cast<Extended>(dy) * timeStep + y;
      s.pz[i] = static_cast<Extended>(dz) * timeStep + z;
    }
    // Past 2147483647 the counter steps back by a multiple of lcm(55, 199, 300).
    s.frame = s.frame < INT32_MAX ? s.frame + 1 : static_cast<std::int32_t>((std::int64_t{INT32_MAX} + 1) % 656700);
    // The phase, and one particle re-injected.
    s.phase = 0.0026_ext + s.phase;
    int r = s.frame % 300;
    s.px[r] = vimba::Sine(0.105_ext * s.phase) * 8;
    s.py[r] = vimba::Sine(0.151_ext * s.phase) * 10;
    s.pz[r] = vimba::Sine(0.21_ext * s.phase) * 5 + 15.1_ext;
    // Rotation, projection, plots and the trail ring.
    float offsetZ = vimba::Sine(static_cast<Extended>(s.phase) * s.seeds[7] / 100) * 6;
    float sX = vimba::Sine(s.angleX), cX = vimba::Cosine(s.angleX);
    float sY = vimba::Sine(s.angleY), cY = vimba::Cosine(s.angleY);
    float sZ = vimba::Sine(s.angleZ), cZ = vimba::Cosine(s.angleZ);
    auto head = static_cast<std::uint8_t>(56 - s.frame % 55);
    auto erase = static_cast<std::uint8_t>(57 + s.frame % 199);
    for (int i = 1; i <= 300; ++i) {
      float x = s.px[i], y = s.py[i];
      float u = static_cast<Extended>(x) * cZ - static_cast<Extended>(y) * sZ;
      float v = static_cast<Extended>(x) * sZ + static_cast<Extended>(y) * cZ;
      float w = static_cast<Extended>(v) * cX - (static_cast<Extended>(offsetZ) + s.pz[i] - 15) * sX;
      float q = static_cast<Extended>(v) * sX + (static_cast<Extended>(offsetZ) + s.pz[i] - 15) * cX;
      float xr = static_cast<Extended>(u) * cY - static_cast<Extended>(q) * sY;
      float zr = static_cast<Extended>(u) * sY + static_cast<Extended>(q) * cY;
      Extended divisor = static_cast<Extended>(zr) + 30;
      std::int16_t sx = -32768, sy = -32768;
      if (divisor != 0) {
        Extended rx = vimba::RoundToIntegral(xr / divisor * 600);
        Extended ry = vimba::RoundToIntegral(w / divisor * 500);
        if (rx >= -kTwo31 && rx < kTwo31) {
          sx = static_cast<std::int16_t>((static_cast<std::uint32_t>(vimba::StoreInt32(rx)) + 320u) & 0xFFFFu);
        }
        if (ry >= -kTwo31 && ry < kTwo31) {
          sy = static_cast<std::int16_t>((static_cast<std::uint32_t>(vimba::StoreInt32(ry)) + 240u) & 0xFFFFu);
        }
      }
      if (sx >= 0 && sx < 640 && sy >= 0 && sy < 480) s.screen[sy * 640 + sx] = head;
      std::int16_t ox = s.trailX[s.trailPos], oy = s.trailY[s.trailPos];
      if (ox >= 0 && ox < 640 && oy >= 0 && oy < 480) s.screen[oy * 640 + ox] = erase;
      s.trailX[s.trailPos] = sx;
      s.trailY[s.trailPos] = sy;
      s.trailPos = s.trailPos + 1 == 4500 ? 0 : s.trailPos + 1;
    }
    // The two colour rotations and the upload that ends the frame.
    std::uint8_t save[3];
    std::memcpy(save, s.palette + 3, 3);
    std::memmove(s.palette + 3, s.palette + 6, 54 * 3);
    std::memcpy(s.palette + 55 * 3, save, 3);
    std::memcpy(save, s.palette + 255 * 3, 3);
    std::memmove(s.palette + 58 * 3, s.palette + 57 * 3, 198 * 3);
    std::memcpy(s.palette + 57 * 3, save, 3);
    Upload(s);
    CheckFaults(s);
  }
}

}  // namespace vimba::baseline
