// Pictures as the browser's canvas takes them: RGBA pixels, the bytes R, G,
// B, A in memory order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graph/display.h"

namespace vimba {

// Writes width * height RGBA pixels (bytes R, G, B, A in memory order; A is
// 255) to `out`: each pixel is the colour its index's register holds, every
// 6-bit component widened to 8 bits as the DAC shows it.
void ExpandToRgba(const Picture& picture, std::uint8_t* out);

// Rewrites `count` pixels 0xAARRGGBB (the text mode's, present/text_render.h)
// in place as RGBA bytes.
void ArgbToRgbaInPlace(std::uint32_t* pixels, std::size_t count);

}  // namespace vimba
