/*
 * Converts palette pictures and packed ARGB pixels to the canvas's byte order. Palette pictures go
 * through a colour table built once per picture; ARGB pixels are rewritten within the caller's
 * buffer.
 */
#include "platform/web/rgba_frame.h"

#include <array>
#include <cstring>

#include "platform/graph/colours.h"

namespace vimba {

void ExpandToRgba(const Picture& picture, std::uint8_t* out) {
  const RgbPalette rgb = RegistersToRgb(picture.registers);
  std::array<std::uint8_t[4], 256> colours{};
  for (std::size_t reg = 0; reg < 256; ++reg) {
    colours[reg][0] = rgb[reg].red;
    colours[reg][1] = rgb[reg].green;
    colours[reg][2] = rgb[reg].blue;
    colours[reg][3] = 255;
  }
  std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  for (std::size_t p = 0; p < pixels; ++p) std::memcpy(out + 4 * p, colours[picture.indices[p]], 4);
}

void ArgbToRgbaInPlace(std::uint32_t* pixels, std::size_t count) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
  for (std::size_t p = 0; p < count; ++p) {
    // The whole pixel is read before its bytes are overwritten, which is what lets the conversion
    // run in place: 0xFF102030 becomes 10 20 30 FF.
    const std::uint32_t argb = pixels[p];
    bytes[4 * p] = static_cast<std::uint8_t>(argb >> 16);
    bytes[4 * p + 1] = static_cast<std::uint8_t>(argb >> 8);
    bytes[4 * p + 2] = static_cast<std::uint8_t>(argb);
    bytes[4 * p + 3] = static_cast<std::uint8_t>(argb >> 24);
  }
}

}  // namespace vimba
