/*
 * Turns a screen of one-byte colour indices into 32-bit pixels. BuildColourTable packs the colour
 * registers into a table, and ConvertFrame or ConvertFrameScaled then looks up each pixel in it,
 * so the table must be built first and again whenever the registers change. Source rows follow
 * each other without gaps, while output rows lie pitch bytes apart.
 */
#include "platform/present/frame_convert.h"

#include <algorithm>

#include "platform/graph/colours.h"

namespace vimba {

void BuildColourTable(const std::uint8_t* registers, ColourTable& table) {
  const RgbPalette rgb = RegistersToRgb(registers);
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The top byte makes every colour opaque. Red 255, green 128, blue 0 becomes 0xFFFF8000.
    table[i] = 0xFF000000u | std::uint32_t{rgb[i].red} << 16 | std::uint32_t{rgb[i].green} << 8 |
               rgb[i].blue;
  }
}

void ConvertFrame(const std::uint8_t* indices, int width, int height, const ColourTable& table,
                  std::uint32_t* out, std::size_t pitch) {
  auto* rowBytes = reinterpret_cast<unsigned char*>(out);
  for (int y = 0; y < height; ++y) {
    // The pitch counts bytes, so the step is made on a byte pointer before the cast. Padding after
    // a row is left untouched.
    auto* row = reinterpret_cast<std::uint32_t*>(rowBytes + static_cast<std::size_t>(y) * pitch);
    const std::uint8_t* src = indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) row[x] = table[src[x]];
  }
}

void ConvertFrameScaled(const std::uint8_t* indices, int width, int height,
                        const ColourTable& table, std::uint32_t* out, int scale,
                        std::size_t pitch) {
  const auto outWidth = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  auto* rowBytes = reinterpret_cast<unsigned char*>(out);
  auto rowAt = [&](int y) {
    return reinterpret_cast<std::uint32_t*>(rowBytes + static_cast<std::size_t>(y) * pitch);
  };
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src =
        indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint32_t* first = rowAt(y * scale);
    std::uint32_t* at = first;
    // fill_n returns the position after the block it wrote, which is where the next pixel's block
    // starts.
    for (int x = 0; x < width; ++x) at = std::fill_n(at, scale, table[src[x]]);
    // Only the first row of a block is looked up; the others are copies. At scale 3, source row 2
    // fills row 6 and is copied to rows 7 and 8; at scale 1 nothing is copied.
    for (int copy = 1; copy < scale; ++copy) std::copy_n(first, outWidth, rowAt(y * scale + copy));
  }
}

}  // namespace vimba
