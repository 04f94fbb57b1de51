// One whole frame of the animation on the headless display: the view angles,
// 300 Euler steps, the re-injection, 300 projections and 600 plots, two
// rotations of the colour table and the upload of 255 colour registers, and
// the keyboard poll. Run from the build directory (the driver file is there).
#include <benchmark/benchmark.h>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/settings.h"

namespace {

void StartHeadless() {
  vimba::Settings settings;
  settings.display = vimba::DisplayKind::None;
  vimba::UseSettings(settings);
  vimba::FixClockSeed(1);
  vimba::StartUp();
  vimba::SetKeySource(nullptr);
}

void BM_Frame(benchmark::State& state) {
  StartHeadless();
  if (vimba::GraphicsState() != vimba::GraphState::Open) {
    state.SkipWithError("the driver file SVGA256.BGI is not in the current directory");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(vimba::RunFrame());
  }
  state.SetItemsProcessed(state.iterations());
  vimba::ResetGraphics();
  vimba::ResetHeap();
}
BENCHMARK(BM_Frame);

}  // namespace
