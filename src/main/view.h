// The view: a slow tumble about all three axes, a perspective projection onto
// the 640 x 480 screen, and the comet trails of the last 4500 plots.
#pragma once

#include <cstdint>

#include "platform/numbers/numbers.h"

namespace vimba {

inline constexpr int kTrailLength = 4500;   // ring entries 0..4499
inline constexpr int kTrailEntries = 20001; // allocated; entries 4500.. stay 0

extern float AngleX;   // radians; they only grow
extern float AngleY;
extern float AngleZ;
extern float OffsetZ;  // depth offset, -6..6

// Screen coordinates of the last 4500 plots (signed 16-bit), and the ring position.
extern std::int16_t* TrailX;
extern std::int16_t* TrailY;
extern int TrailPos;

// Colour index of the new points of frame F: 2..56.
int HeadColour(std::int32_t frame);
// Colour index of the overplot of frame F: 57..255.
int EraseColour(std::int32_t frame);

// The screen coordinate of a point: projected value rounded to nearest (ties
// to even) to signed 32-bit, the centre added in 32 bits, the low 16 bits
// kept. A divisor of 0, or a projected value outside the signed 32-bit range,
// puts the coordinate at kOffScreen instead of ending the program.
inline constexpr std::int16_t kOffScreen = -32768;
std::int16_t ProjectToScreen(float coordinate, Extended divisor, int scale, int centre);

void AdvanceAngles();
void DrawParticles(std::int32_t frame);

}  // namespace vimba
