// Converting one 640 x 480 frame of colour indices to 32-bit colour through
// the colour table, next to a plain memcpy of the same 1.2 MB of output; and
// the screensaver's sharp scaling of a converted frame on the CPU, to
// 1024 x 768 (a 1366 x 768 screen) and 1200 x 900.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/present/frame_convert.h"
#include "platform/present/sharp_scale.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

std::vector<std::uint8_t> SomeIndices() {
  std::vector<std::uint8_t> indices(kPixels);
  std::uint32_t s = 1;
  for (auto& i : indices) {
    s = s * 1664525u + 1013904223u;
    i = static_cast<std::uint8_t>(s >> 24);
  }
  return indices;
}

void BM_ConvertFrame(benchmark::State& state) {
  std::vector<std::uint8_t> indices = SomeIndices();
  std::vector<std::uint8_t> registers(256 * 3);
  for (std::size_t i = 0; i < registers.size(); ++i) registers[i] = static_cast<std::uint8_t>(i % 64);
  std::vector<std::uint32_t> out(kPixels);
  vimba::ColourTable table;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): unused by design
    vimba::BuildColourTable(registers.data(), table);
    vimba::ConvertFrame(indices.data(), kWidth, kHeight, table, out.data(), kWidth * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_ConvertFrame);

void BM_MemcpyFrameOf32BitColour(benchmark::State& state) {
  std::vector<std::uint32_t> in(kPixels, 0xFF102030u), out(kPixels);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): unused by design
    std::memcpy(out.data(), in.data(), kPixels * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPixels * 4));
}
BENCHMARK(BM_MemcpyFrameOf32BitColour);

void BM_SharpScale(benchmark::State& state) {
  const auto w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> in(kPixels);
  for (std::size_t i = 0; i < kPixels; ++i) in[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  vimba::SharpScaler scaler;
  scaler.Prepare(kWidth, kHeight, w, h);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): unused by design
    scaler.Scale(in.data(), out.data(), static_cast<std::size_t>(w) * 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * w * h);
}
BENCHMARK(BM_SharpScale)->Args({1024, 768})->Args({1200, 900});

}  // namespace
