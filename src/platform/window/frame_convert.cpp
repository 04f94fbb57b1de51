#include "platform/window/frame_convert.h"

#include <vector>

#include "platform/graph/colours.h"

namespace vimba {

void BuildColourTable(const std::uint8_t* registers, ColourTable& table) {
  const RgbPalette rgb = RegistersToRgb(registers);
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = 0xFF000000u | std::uint32_t{rgb[i].red} << 16 | std::uint32_t{rgb[i].green} << 8 |
               rgb[i].blue;
  }
}

void ConvertFrame(const std::uint8_t* indices, int width, int height, const ColourTable& table,
                  std::uint32_t* out, std::size_t pitch) {
  auto* rowBytes = reinterpret_cast<unsigned char*>(out);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(rowBytes + static_cast<std::size_t>(y) * pitch);
    const std::uint8_t* src = indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) row[x] = table[src[x]];
  }
}

void ConvertFrameScaled(const std::uint8_t* indices, int width, int height, const ColourTable& table,
                        std::uint32_t* out, int outW, int outH, std::size_t pitch) {
  if (outW <= 0 || outH <= 0) return;
  std::vector<int> column(static_cast<std::size_t>(outW));
  for (int x = 0; x < outW; ++x) {
    column[static_cast<std::size_t>(x)] =
        static_cast<int>(static_cast<std::int64_t>(x) * width / outW);
  }
  auto* rowBytes = reinterpret_cast<unsigned char*>(out);
  for (int y = 0; y < outH; ++y) {
    auto sourceRow = static_cast<std::size_t>(static_cast<std::int64_t>(y) * height / outH);
    const std::uint8_t* src = indices + sourceRow * static_cast<std::size_t>(width);
    auto* row = reinterpret_cast<std::uint32_t*>(rowBytes + static_cast<std::size_t>(y) * pitch);
    for (int x = 0; x < outW; ++x) row[x] = table[src[column[static_cast<std::size_t>(x)]]];
  }
}

}  // namespace vimba
