#include "platform/terminal/dot_picture.h"

#include <array>

#include "platform/graph/colours.h"

namespace vimba {

namespace {

// Perceived brightness of each colour register, for choosing the brightest pixel.
std::array<int, 256> Brightness(const std::uint8_t* registers) {
  std::array<int, 256> out{};
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint8_t* c = registers + 3 * i;
    out[i] = 299 * (c[0] & 0x3F) + 587 * (c[1] & 0x3F) + 114 * (c[2] & 0x3F);
  }
  return out;
}

}  // namespace

Rgb RegisterColour(const std::uint8_t* rgb6) {
  return static_cast<Rgb>(ExpandDac(rgb6[0]) << 16 | ExpandDac(rgb6[1]) << 8 | ExpandDac(rgb6[2]));
}

void ReduceToDots(const Picture& picture, int dotsWide, int dotsHigh, std::vector<Rgb>& dots) {
  const std::array<int, 256> brightness = Brightness(picture.registers);
  const auto wide = static_cast<std::size_t>(dotsWide);
  dots.assign(wide * static_cast<std::size_t>(dotsHigh), 0);
  // The dot column of every screen column.
  std::vector<int> column(static_cast<std::size_t>(picture.width));
  for (int x = 0; x < picture.width; ++x) {
    column[static_cast<std::size_t>(x)] = static_cast<int>(std::int64_t{x} * dotsWide / picture.width);
  }
  std::vector<int> best(wide);
  std::vector<std::uint8_t> index(wide);
  int y = 0;
  for (int dy = 0; dy < dotsHigh; ++dy) {
    const int end = static_cast<int>(std::int64_t{dy + 1} * picture.height / dotsHigh);
    best.assign(wide, -1);
    for (; y < end; ++y) {
      const std::uint8_t* row = picture.indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width);
      for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t i = row[x];
        const auto d = static_cast<std::size_t>(column[static_cast<std::size_t>(x)]);
        if (brightness[i] > best[d]) {
          best[d] = brightness[i];
          index[d] = i;
        }
      }
    }
    Rgb* out = dots.data() + static_cast<std::size_t>(dy) * wide;
    for (std::size_t d = 0; d < wide; ++d) {
      if (best[d] >= 0) out[d] = RegisterColour(picture.registers + 3 * index[d]);
    }
  }
}

}  // namespace vimba
