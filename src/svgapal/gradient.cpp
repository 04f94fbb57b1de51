// RandomPalette: a chain of linear colour gradients ("runs") between randomly
// drawn colours, each joining a dark colour and a bright one.
//
// The colour state is double precision; every sum, difference, product and
// quotient is formed in extended precision and rounded to double when stored.
// The order of the random draws is part of the result.
#include <cstdint>

#include "svgapal/gradient.h"

#include "platform/numbers/numbers.h"
#include "platform/services/random.h"
#include "svgapal/svgapal.h"

namespace vimba {

namespace {

using Colour = GradientColour;

// t * 0.75 + 16: maps 0..63 onto 16..63.25.
double Compress(double t) { return static_cast<Extended>(t) * 0.75_ext + 16; }

// Jump test: with a draw below 0.25 the current colour becomes a dark, reddish one.
void JumpTest(Colour& current) {
  if (RandomReal() < 0.25_ext) {
    current.red = RandomBelow(16) + 16;
    current.green = RandomBelow(16);
    current.blue = RandomBelow(16);
  }
}

// Draws targets until one differs from the current colour by more than 90 in
// its channel sum.
Colour DrawTarget(const Colour& current) {
  for (;;) {
    Colour target;
    target.red = RandomBelow(64);
    target.green = RandomBelow(64);
    target.blue = RandomBelow(64);
    bool compressed = false;
    for (double* channel : {&target.red, &target.green, &target.blue}) {
      if (RandomReal() < 0.33_ext) {
        *channel = Compress(*channel);
        compressed = true;
      }
    }
    if (!compressed) {
      switch (RandomBelow(3)) {
        case 0: target.red = Compress(target.red); break;
        case 1: target.green = Compress(target.green); break;
        default: target.blue = Compress(target.blue); break;
      }
    }
    if (TargetAccepted(current, target)) return target;
  }
}

}  // namespace

bool TargetAccepted(const GradientColour& current, const GradientColour& target) {
  // The two sums are never stored: they stay extended, formed left to right.
  Extended currentSum = static_cast<Extended>(current.red) + current.green + current.blue;
  Extended targetSum = static_cast<Extended>(target.red) + target.green + target.blue;
  Extended difference = currentSum - targetSum;
  return (difference < 0 ? -difference : difference) > 90;
}

std::int16_t ClampRunLength(std::int16_t next, std::int16_t length) {
  return next + length > 250 ? static_cast<std::int16_t>(255 - next) : length;
}

void RandomPalette() {
  BeginArithmetic();
  Colour current{20, 0, 40};
  std::int16_t next = 1;
  while (next < 255) {
    JumpTest(current);
    Colour target = DrawTarget(current);
    std::uint16_t inner = RandomBelow(128);
    std::int16_t length = static_cast<std::int16_t>(RandomBelow(inner) + 8);
    length = ClampRunLength(next, length);
    Colour increment;
    increment.red = (static_cast<Extended>(target.red) - current.red) / length;
    increment.green = (static_cast<Extended>(target.green) - current.green) / length;
    increment.blue = (static_cast<Extended>(target.blue) - current.blue) / length;
    for (int k = 0; k < length; ++k) {
      SetRGB(next, TruncToInt32(current.red), TruncToInt32(current.green),
             TruncToInt32(current.blue));
      current.red = static_cast<Extended>(current.red) + increment.red;
      current.green = static_cast<Extended>(current.green) + increment.green;
      current.blue = static_cast<Extended>(current.blue) + increment.blue;
      ++next;
    }
  }
  EndArithmetic();
  UploadPalette(0);
}

}  // namespace vimba
