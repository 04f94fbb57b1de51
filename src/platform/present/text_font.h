// The text mode's character set: one glyph of 8 x 16 dots for each of the
// 256 characters of code page 437, row 0 at the top, the leftmost dot in the
// highest bit. The build makes it from GNU Unifont (tools/make_text_font).
#pragma once

#include <array>
#include <cstdint>

namespace vimba {

using TextGlyph = std::array<std::uint8_t, 16>;
using TextFont = std::array<TextGlyph, 256>;

extern const TextFont kTextFont;

}  // namespace vimba
