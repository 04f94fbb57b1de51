// A frame as the browser's canvas takes it: one RGBA pixel per colour index.
#pragma once

#include <cstdint>

#include "platform/graph/display.h"

namespace vimba {

// Writes width * height RGBA pixels (bytes R, G, B, A in memory order; A is
// 255) to `out`: each pixel is the colour its index's register holds, every
// 6-bit component widened to 8 bits as the DAC shows it.
void ExpandToRgba(const Picture& picture, std::uint8_t* out);

}  // namespace vimba
