#include "platform/web/rgba_frame.h"

#include <array>
#include <cstring>

#include "platform/screenshot.h"

namespace vimba {

void ExpandToRgba(const Picture& picture, std::uint8_t* out) {
  std::array<std::uint8_t[4], 256> colours{};
  for (std::size_t reg = 0; reg < 256; ++reg) {
    for (std::size_t c = 0; c < 3; ++c) colours[reg][c] = ExpandDac(picture.registers[reg * 3 + c]);
    colours[reg][3] = 255;
  }
  std::size_t pixels =
      static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  for (std::size_t p = 0; p < pixels; ++p) std::memcpy(out + 4 * p, colours[picture.indices[p]], 4);
}

}  // namespace vimba
