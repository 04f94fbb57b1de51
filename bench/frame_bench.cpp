// One whole frame of the animation on the headless display: the view angles,
// 300 Euler steps, the re-injection, 300 projections and 600 plots, two
// rotations of the colour table, the upload of 255 colour registers, and the
// keyboard poll.
#include "bench_support.h"
#include "main/driver.h"

namespace {

void BM_Frame(benchmark::State& state) {
  if (!vimba::bench::StartHeadless(state, 1)) return;
  // The loop variable of a benchmark's range-for is unused by design.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(vimba::RunFrame());
  }
  state.SetItemsProcessed(state.iterations());
  vimba::bench::StopHeadless();
}
BENCHMARK(BM_Frame);

}  // namespace
