#include "platform/graph/brightest.h"

#include <array>

namespace vimba {

namespace {

// Perceived brightness of each colour register (6-bit DAC values weighted
// 299 : 587 : 114 for red, green and blue), for choosing the brightest pixel.
std::array<int, 256> Brightness(const std::uint8_t* registers) {
  std::array<int, 256> out{};
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* c = registers + 3 * i;
    out[i] = 299 * (c[0] & 0x3F) + 587 * (c[1] & 0x3F) + 114 * (c[2] & 0x3F);
  }
  return out;
}

}  // namespace

void ReduceToBrightest(const Picture& picture, int wide, int high, std::vector<std::uint8_t>& indices) {
  const std::array<int, 256> brightness = Brightness(picture.registers);
  const auto outWide = static_cast<std::size_t>(wide);
  indices.assign(outWide * static_cast<std::size_t>(high), 0);
  // The output column of every screen column.
  std::vector<int> column(static_cast<std::size_t>(picture.width));
  for (int x = 0; x < picture.width; ++x) {
    column[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * wide / picture.width);
  }
  std::vector<int> best(outWide);
  int y = 0;
  for (int v = 0; v < high; ++v) {
    const int end = static_cast<int>(std::int64_t{v + 1} * picture.height / high);
    best.assign(outWide, -1);
    std::uint8_t* out = indices.data() + static_cast<std::size_t>(v) * outWide;
    for (; y < end; ++y) {
      const std::uint8_t* row =
          picture.indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t i = row[x];
        const auto u = static_cast<std::size_t>(column[static_cast<std::size_t>(x)]);
        if (brightness[i] > best[u]) {
          best[u] = brightness[i];
          out[u] = i;
        }
      }
    }
  }
}

}  // namespace vimba
