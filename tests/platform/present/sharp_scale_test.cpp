#include "platform/present/sharp_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace vimba {
namespace {

std::vector<std::uint32_t> Scaled(const std::vector<std::uint32_t>& source, int w, int h, int tw, int th) {
  SharpScaler scaler;
  scaler.Prepare(w, h, tw, th);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(tw) * static_cast<std::size_t>(th));
  scaler.Scale(source.data(), out.data(), static_cast<std::size_t>(tw) * 4);
  return out;
}

// A picture of distinct colours, one per pixel.
std::vector<std::uint32_t> Distinct(int w, int h) {
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
  return p;
}

// Black and white across 3 pixels: the middle one samples the edge between
// them halfway, the outer ones are pure.
TEST(SharpScale, MixesOnlyAcrossAPixelEdge) {
  EXPECT_EQ(Scaled({0xFF000000u, 0xFFFFFFFFu}, 2, 1, 3, 1),
            (std::vector<std::uint32_t>{0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}));
}

// A whole multiple is nearest-neighbour exactly: every pixel a k x k block.
TEST(SharpScale, AWholeMultipleIsNearestNeighbour) {
  const std::vector<std::uint32_t> source = Distinct(64, 48);
  const std::vector<std::uint32_t> out = Scaled(source, 64, 48, 192, 144);
  for (int y = 0; y < 144; ++y) {
    for (int x = 0; x < 192; ++x) {
      ASSERT_EQ(out[static_cast<std::size_t>(y * 192 + x)], source[static_cast<std::size_t>(y / 3 * 64 + x / 3)])
          << x << "," << y;
    }
  }
}

// 640 x 480 to 1024 x 768 (a 1366 x 768 screen): each column of the picture
// shows pure in one or two columns of the place, never more (no column is
// visibly wider than its neighbour), and each edge between two pixels is at
// most one column of their mix.
TEST(SharpScale, NoPixelIsWiderThanItsNeighbourByMoreThanOne) {
  const int w = 640, h = 4;
  std::vector<std::uint32_t> source(static_cast<std::size_t>(w * h));
  // Columns alternately white and black.
  for (std::size_t i = 0; i < source.size(); ++i) source[i] = (i % static_cast<std::size_t>(w) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
  const std::vector<std::uint32_t> out = Scaled(source, w, h, 1024, 4);
  std::map<int, int> pureRun;  // run length of each pure stretch
  int run = 0, mixed = 0;
  std::uint32_t last = 0;
  for (int x = 0; x < 1024; ++x) {
    std::uint32_t p = out[static_cast<std::size_t>(x)];
    bool pure = p == 0xFF000000u || p == 0xFFFFFFFFu;
    if (pure && p == last) {
      ++run;
    } else {
      if (run) ++pureRun[run];
      run = pure ? 1 : 0;
    }
    mixed += !pure;
    last = p;
  }
  ++pureRun[run];
  for (const auto& [length, count] : pureRun) EXPECT_TRUE(length == 1 || length == 2) << length << " x" << count;
  EXPECT_GT(mixed, 0);
  EXPECT_LT(mixed, 640);  // at most one mixed column per edge between two pixels: sharp, not blurred
}

// Smaller than the picture (the text screen's 720 dots in a 640 place): one
// linear step down, the place filled.
TEST(SharpScale, ShrinksWithoutAWholeMultiple) {
  const std::vector<std::uint32_t> out = Scaled(std::vector<std::uint32_t>(720 * 400, 0xFF123456u), 720, 400, 640, 480);
  for (std::uint32_t p : out) ASSERT_EQ(p, 0xFF123456u);
}

}  // namespace
}  // namespace vimba
