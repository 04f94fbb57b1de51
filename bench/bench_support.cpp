#include "bench_support.h"

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/settings.h"

namespace vimba::bench {

bool StartHeadless(benchmark::State& state, unsigned seed) {
  Settings settings;
  settings.display = DisplayKind::None;
  UseSettings(settings);
  FixClockSeed(seed);
  StartUp();
  SetKeySource(nullptr);
  if (GraphicsState() != GraphState::Open) {
    state.SkipWithError("the driver file SVGA256.BGI is not in the current directory");
    return false;
  }
  return true;
}

void StopHeadless() {
  ResetGraphics();
  ResetHeap();
}

}  // namespace vimba::bench
