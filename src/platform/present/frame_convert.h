// The indexed screen as 32-bit colour, for a texture.
//
// A 256-entry table maps each colour index to 0xAARRGGBB, built from the 256
// colour registers (three 6-bit DAC values each, 0..63, expanded to 8 bits
// as in the screenshots). Converting a frame is then one table look-up per
// pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vimba {

using ColourTable = std::array<std::uint32_t, 256>;

// `registers`: 256 triples red, green, blue of 6-bit DAC values.
void BuildColourTable(const std::uint8_t* registers, ColourTable& table);

// Writes `width` x `height` pixels; `pitch` is the byte distance between the
// starts of two rows of `out`.
void ConvertFrame(const std::uint8_t* indices, int width, int height, const ColourTable& table,
                  std::uint32_t* out, std::size_t pitch);

// Writes the frame at a whole-number `scale` (1 or more): every pixel as a
// `scale` x `scale` block, `width * scale` x `height * scale` pixels in all.
void ConvertFrameScaled(const std::uint8_t* indices, int width, int height,
                        const ColourTable& table, std::uint32_t* out, int scale, std::size_t pitch);

}  // namespace vimba
