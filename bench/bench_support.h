// Shared set-up for the benchmarks: the program started on the headless
// display with a fixed seed. Run from the build directory, where the driver
// file is.
#pragma once

#include <benchmark/benchmark.h>

namespace vimba::bench {

// Starts the program headless; false (and the benchmark skipped) without the driver file.
bool StartHeadless(benchmark::State& state, unsigned seed);
void StopHeadless();

}  // namespace vimba::bench
