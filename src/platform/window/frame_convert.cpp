#include "platform/window/frame_convert.h"

#include "platform/screenshot.h"

namespace vimba {

void BuildColourTable(const std::uint8_t* registers, ColourTable& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::uint32_t r = ExpandDac(registers[i * 3] & 0x3F);
    std::uint32_t g = ExpandDac(registers[i * 3 + 1] & 0x3F);
    std::uint32_t b = ExpandDac(registers[i * 3 + 2] & 0x3F);
    table[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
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

}  // namespace vimba
