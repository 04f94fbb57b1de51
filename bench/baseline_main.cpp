// baseline_headless FRAMES SEED: the yardstick run that `vimba --display none
// --seed SEED --frames FRAMES` is measured against (bench/run.sh).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "baseline.h"

int main(int argc, char** argv) {
  std::int64_t frames = argc > 1 ? std::atoll(argv[1]) : 100000;
  auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
  auto state = std::make_unique<vimba::baseline::State>();
  vimba::baseline::Start(*state, seed);
  vimba::baseline::Run(*state, frames);
  if (state->fault) {
    std::fputs("baseline: a fault in the arithmetic\n", stderr);
    return 1;
  }
  // Something of the result, so the work cannot be left out.
  unsigned sum = 0;
  for (std::uint8_t p : state->screen) sum = sum * 31 + p;
  std::printf("%08x\n", sum);
  return 0;
}
