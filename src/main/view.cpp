// Number rules: each right-hand side is evaluated in extended precision and
// rounded to single precision when it is assigned to a float.
#include "main/view.h"

#include "main/run_state.h"
#include "main/particles.h"
#include "platform/graph/graph.h"
#include "platform/services/numbers.h"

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
  int head = HeadColour(frame);
  int erase = EraseColour(frame);
  // The loop works on copies of the module variables: a plot stores a byte,
  // which the compiler must assume may change any of them.
  const float* px = PX;
  const float* py = PY;
  const float* pz = PZ;
  const float offsetZ = OffsetZ;
  std::int16_t* trailX = TrailX;
  std::int16_t* trailY = TrailY;
  int trailPos = TrailPos;
  for (int i = 1; i <= kParticles; ++i) {
    float x = px[i];
    float y = py[i];
    // d = OffsetZ + PZ[i] - 15 is not stored: it is formed afresh, extended, where used.
    float u = static_cast<Extended>(x) * cZ - static_cast<Extended>(y) * sZ;
    float v = static_cast<Extended>(x) * sZ + static_cast<Extended>(y) * cZ;
    float w = static_cast<Extended>(v) * cX - (static_cast<Extended>(offsetZ) + pz[i] - 15) * sX;
    float q = static_cast<Extended>(v) * sX + (static_cast<Extended>(offsetZ) + pz[i] - 15) * cX;
    float Xr = static_cast<Extended>(u) * cY - static_cast<Extended>(q) * sY;
    float Zr = static_cast<Extended>(u) * sY + static_cast<Extended>(q) * cY;
    Extended divisor = static_cast<Extended>(Zr) + 30;
    std::int16_t screenX = ProjectToScreen(Xr, divisor, 600, 320);
    std::int16_t screenY = ProjectToScreen(w, divisor, 500, 240);
    PlotPixel(screenX, screenY, head);
    PlotPixel(trailX[trailPos], trailY[trailPos], erase);
    trailX[trailPos] = screenX;
    trailY[trailPos] = screenY;
    if (++trailPos == kTrailLength) trailPos = 0;  // the ring's next entry
  }
  TrailPos = trailPos;
  EndArithmetic();
}

}  // namespace vimba
