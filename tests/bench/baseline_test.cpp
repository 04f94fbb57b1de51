// The benchmark's yardstick computes what the program computes: the same
// screens and colour registers after the same frames.
#include "baseline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "main/driver.h"
#include "platform/graph/graph_setup.h"
#include "support/fixtures.h"

namespace vimba {
namespace {

TEST(Baseline, GivesTheProgramsScreensAndRegisters) {
  struct Case {
    std::uint32_t seed;
    int frames;
  };
  for (Case c : {Case{1, 1}, Case{1, 5000}, Case{12345, 300}, Case{4294967295u, 3000}}) {
    test::StartHeadless(c.seed);
    ASSERT_EQ(GraphicsState(), GraphState::Open) << "the driver file must be in the build folder";
    for (int f = 0; f < c.frames; ++f) RunFrame();
    auto yardstick = std::make_unique<baseline::State>();
    baseline::Start(*yardstick, c.seed);
    baseline::Run(*yardstick, c.frames);
    EXPECT_FALSE(yardstick->fault);
    EXPECT_EQ(0, std::memcmp(yardstick->screen, ScreenIndices(), sizeof yardstick->screen))
        << "seed " << c.seed << ", " << c.frames << " frames";
    EXPECT_EQ(0, std::memcmp(yardstick->registers, ColourRegisters(), sizeof yardstick->registers))
        << "seed " << c.seed << ", " << c.frames << " frames";
  }
  test::ResetPlatform();
}

}  // namespace
}  // namespace vimba
