#include "bench_support.h"

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/services/heap.h"
#include "platform/services/keyboard.h"
#include "platform/services/random.h"
#include "platform/host/run_setup.h"
#include "platform/options/display_table.h"
#include "platform/services/key_buffer.h"
#include "platform/graph/graph_setup.h"

namespace vimba::bench {

bool StartHeadless(benchmark::State& state, unsigned seed) {
  Options options;
  options.display = DisplayKind::None;
  ConnectRun(options);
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
