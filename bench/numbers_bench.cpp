// The extended arithmetic's costs: the correctly rounded sine, and the
// software extended type's operations in the program's own shapes (the
// Euler step, a projection's quotient). With the x87 they show what the
// software type costs next to the coprocessor; built for aarch64 and run
// under qemu-user, what it costs there. The whole frame of either is
// BM_Frame (a build with -DVIMBA_SOFT_EXTENDED=ON computes it in software
// on x86 too).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/numbers/extended_decimal.h"
#include "platform/numbers/extended_sine.h"
#include "platform/numbers/numbers.h"
#include "platform/numbers/soft_extended.h"

namespace {

using vimba::SoftExtended;

// Arguments as the view angles and the phase products spread them.
std::vector<vimba::ExtendedBits> Arguments() {
  std::vector<vimba::ExtendedBits> xs;
  std::uint32_t r = 1;
  for (int i = 0; i < 1024; ++i) {
    r = r * 1664525u + 1013904223u;
    xs.push_back(vimba::ToBits(static_cast<SoftExtended>(static_cast<float>(r >> 8) / 64)));
  }
  return xs;
}

void BM_Sine(benchmark::State& state) {
  auto xs = Arguments();
  std::size_t i = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(vimba::ExtendedSine(xs[i++ & 1023]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sine);

// One particle's Euler step: 12 operations and 6 stores.
template <class E>
void EulerStep(float* p, float timeStep) {
  const float sigma = 5;
  const float rho = 15;
  const float beta = 1;
  float x = p[0];
  float y = p[1];
  float z = p[2];
  float dX = -static_cast<E>(sigma) * x + static_cast<E>(sigma) * y;
  float dY = static_cast<E>(rho) * x + y - static_cast<E>(z) * x;
  float dZ = -static_cast<E>(beta) * z + static_cast<E>(x) * y;
  p[0] = static_cast<E>(dX) * timeStep + x;
  p[1] = static_cast<E>(dY) * timeStep + y;
  p[2] = static_cast<E>(dZ) * timeStep + z;
}

template <class E>
void BM_EulerStep(benchmark::State& state) {
  float p[3] = {0.2f, 0.3f, 15.2f};
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    EulerStep<E>(p, 0.02f);
    benchmark::DoNotOptimize(p);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EulerStep<SoftExtended>);
BENCHMARK(BM_EulerStep<vimba::Extended>);

template <class E>
void BM_Projection(benchmark::State& state) {
  float coordinate = 12.5f;
  float depth = 3.25f;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    E divisor = static_cast<E>(depth) + 30;
    std::int32_t out = 0;
    benchmark::DoNotOptimize(vimba::TryRoundToInt32(coordinate / divisor * 600, out));
    benchmark::DoNotOptimize(out);
    benchmark::DoNotOptimize(depth);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Projection<vimba::Extended>);

}  // namespace
