#include "main/driver.h"

#include "main/credits.h"
#include "main/particles.h"
#include "main/view.h"
#include "platform/graph/graph.h"
#include "platform/numbers/numbers.h"
#include "platform/process/termination.h"
#include "platform/services/heap.h"
#include "platform/services/keyboard.h"
#include "platform/services/random.h"
#include "seeds/clockseed.h"
#include "seeds/seedtab.h"
#include "svgapal/svgapal.h"

namespace vimba {

double* Seeds = nullptr;
std::int32_t Frame = 0;
std::uint8_t Key = ' ';

namespace {

constexpr std::uint16_t kTrailBytes = kTrailEntries * sizeof(std::int16_t);  // 40002
constexpr std::uint16_t kFieldBytes = (kParticles + 1) * sizeof(float);       // 1204
constexpr std::int32_t kFrameCycle = 656700;  // lcm(55, 199, 300)

}  // namespace

std::int32_t NextFrame(std::int32_t frame) {
  if (frame < INT32_MAX) return frame + 1;
  constexpr std::int64_t wrapped = (std::int64_t{INT32_MAX} + 1) % kFrameCycle;
  return static_cast<std::int32_t>(wrapped == 0 ? kFrameCycle : wrapped);
}

void InitModules() { InitClockSeed(); }

void StartUp() {
  SeedFromClock();
  AngleX = 0;
  AngleY = 0;
  AngleZ = 0;
  Seeds = MakeSeedTable();
  TrailX = static_cast<std::int16_t*>(AllocBlock(kTrailBytes));
  TrailY = static_cast<std::int16_t*>(AllocBlock(kTrailBytes));
  for (int i = 0; i < kTrailEntries; ++i) {
    TrailX[i] = 0;
    TrailY[i] = 0;
  }
  PX = static_cast<float*>(AllocBlock(kFieldBytes));
  PY = static_cast<float*>(AllocBlock(kFieldBytes));
  PZ = static_cast<float*>(AllocBlock(kFieldBytes));
  TrailPos = 0;
  BeginArithmetic();
  Phase = static_cast<Extended>(Seeds[3]) * 100;
  EndArithmetic();
  InitParticles();
  InitSvga(2);
  RandomPalette();
  ResetPalette();
  Key = ' ';
  Sigma = 5;
  Rho = 15;
  Beta = 1;
  Frame = 0;
}

bool RunFrame() {
  AdvanceAngles();
  StepParticles();
  Frame = NextFrame(Frame);
  AdvancePhase();
  ReinjectParticle(Frame);
  DrawParticles(Frame);
  RotatePalette(1, 55, 1);
  RotatePalette(57, 255, -1);
  UploadPalette(0);
  if (KeyWaiting()) Key = NextKey();
  return Key != kKeyQuit && Key != kKeyEscape;
}

void ShutDown() {
  ReleaseBlock(TrailX, kTrailBytes);
  ReleaseBlock(TrailY, kTrailBytes);
  ReleaseBlock(PX, kFieldBytes);
  ReleaseBlock(PY, kFieldBytes);
  ReleaseBlock(PZ, kFieldBytes);
  CloseDisplay();
  ShowCredits();
  ExitProgram(0);
}

void VimbaMain() {
  StartUp();
  while (RunFrame()) {
  }
  ShutDown();
}

}  // namespace vimba
