// Recording: the LZW compression of one frame of the animation (what a GIF
// frame costs beyond writing the bytes).
#include <vector>

#include "bench_support.h"
#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/record/gif_lzw.h"
#include "platform/graph/graph_setup.h"

namespace {

void BM_GifCompressFrame(benchmark::State& state) {
  if (!vimba::bench::StartHeadless(state, 1)) return;
  for (int i = 0; i < 3000; ++i) vimba::RunFrame();  // a full picture with trails
  vimba::GifLzwEncoder encoder;
  std::vector<std::uint8_t> blocks;
  // The loop variable of a benchmark's range-for is unused by design.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    encoder.Encode(vimba::ScreenIndices(), 640 * 480, blocks);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 640 * 480);
  vimba::bench::StopHeadless();
}
BENCHMARK(BM_GifCompressFrame);

}  // namespace
