// Number rules: each right-hand side is evaluated in extended precision and
// rounded to single precision when it is assigned to a float.
#include "main/view.h"

#include "main/particles.h"
#include "main/run_state.h"
#include "platform/graph/graph.h"
#include "platform/numbers/numbers.h"

namespace vimba {

float AngleX = 0;
float AngleY = 0;
float AngleZ = 0;
float OffsetZ = 0;
std::int16_t* TrailX = nullptr;
std::int16_t* TrailY = nullptr;
int TrailPos = 0;

int HeadColour(std::int32_t frame) { return 56 - frame % 55; }
int EraseColour(std::int32_t frame) { return 57 + frame % 199; }

std::int16_t ProjectToScreen(float coordinate, Extended divisor, int scale, int centre) {
  std::int32_t rounded;
  if (divisor == 0 || !TryRoundToInt32(coordinate / divisor * scale, rounded)) return kOffScreen;
  auto sum = static_cast<std::uint32_t>(rounded) + static_cast<std::uint32_t>(centre);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(sum & 0xFFFFu));
}

void AdvanceAngles() {
  BeginArithmetic();
  AngleX = static_cast<Extended>(Seeds[0]) / 100 + AngleX;
  AngleY = static_cast<Extended>(Seeds[1]) / 100 + AngleY;
  AngleZ = static_cast<Extended>(Seeds[2]) / 100 + AngleZ;
  EndArithmetic();
}

void DrawParticles(std::int32_t frame) {
  BeginArithmetic();
  OffsetZ = Sine(static_cast<Extended>(Phase) * Seeds[7] / 100) * 6;
  float sX = Sine(AngleX);
  float cX = Cosine(AngleX);
  float sY = Sine(AngleY);
  float cY = Cosine(AngleY);
  float sZ = Sine(AngleZ);
  float cZ = Cosine(AngleZ);
  // Every particle is projected first, into the two arrays below, and then
  // plotted, in the same order. No projection reads what a plot writes, so
  // the screen is the same; but projections kept apart from the plots
  // overlap, and the processor has about two divisions under way at once
  // instead of waiting for each.
  std::int16_t screenX[kParticles + 1];
  std::int16_t screenY[kParticles + 1];
  const float offsetZ = OffsetZ;
  for (int i = 1; i <= kParticles; ++i) {
    float x = PX[i];
    float y = PY[i];
    // d = OffsetZ + PZ[i] - 15 is not stored: it is formed afresh, extended, where used.
    float u = static_cast<Extended>(x) * cZ - static_cast<Extended>(y) * sZ;
    float v = static_cast<Extended>(x) * sZ + static_cast<Extended>(y) * cZ;
    float w = static_cast<Extended>(v) * cX - (static_cast<Extended>(offsetZ) + PZ[i] - 15) * sX;
    float q = static_cast<Extended>(v) * sX + (static_cast<Extended>(offsetZ) + PZ[i] - 15) * cX;
    float Xr = static_cast<Extended>(u) * cY - static_cast<Extended>(q) * sY;
    float Zr = static_cast<Extended>(u) * sY + static_cast<Extended>(q) * cY;
    Extended divisor = static_cast<Extended>(Zr) + 30;
    screenX[i] = ProjectToScreen(Xr, divisor, 600, 320);
    screenY[i] = ProjectToScreen(w, divisor, 500, 240);
  }
  int head = HeadColour(frame);
  int erase = EraseColour(frame);
  // The ring is walked through copies of the module variables: a plot stores
  // a byte, which the compiler must assume may change any of them.
  std::int16_t* trailX = TrailX;
  std::int16_t* trailY = TrailY;
  int trailPos = TrailPos;
  for (int i = 1; i <= kParticles; ++i) {
    PlotPixel(screenX[i], screenY[i], head);
    PlotPixel(trailX[trailPos], trailY[trailPos], erase);
    trailX[trailPos] = screenX[i];
    trailY[trailPos] = screenY[i];
    if (++trailPos == kTrailLength) trailPos = 0;  // the ring's next entry
  }
  TrailPos = trailPos;
  EndArithmetic();
}

}  // namespace vimba
