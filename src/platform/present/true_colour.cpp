/*
 * Converts 0xAARRGGBB pixels to a format given by channel masks, using one table of 256
 * ready-shifted values per channel, so that a pixel is three lookups joined with OR. The
 * constructor does not check its format: call Writable first, since the tables rely on the mask
 * limits it tests.
 */
#include "platform/present/true_colour.h"

#include <bit>

namespace vimba {

namespace {

int Width(std::uint32_t mask) {
  return std::popcount(mask);
}
int Shift(std::uint32_t mask) {
  return mask == 0 ? 0 : std::countr_zero(mask);
}

// One run of 1 to 16 set bits.
bool OneRun(std::uint32_t mask) {
  if (mask == 0 || Width(mask) > 16) return false;
  const std::uint32_t run = mask >> Shift(mask);
  // Adding 1 to an unbroken run carries past its top: 0b111 & 0b1000 is 0, while 0b101 & 0b110
  // leaves 0b100.
  return (run & (run + 1)) == 0;
}

// The 256 values of an 8-bit channel at the mask's width, rounded, in place.
std::array<std::uint32_t, 256> Channel(std::uint32_t mask) {
  std::array<std::uint32_t, 256> values{};
  const std::uint32_t largest = (std::uint32_t{1} << Width(mask)) - 1;
  // Mask 0xF800 has 5 bits, so largest is 31 and 128 becomes (3968 + 127) / 255 = 16, stored as
  // 0x8000.
  for (std::uint32_t v = 0; v < 256; ++v) values[v] = ((v * largest + 127) / 255) << Shift(mask);
  return values;
}

}  // namespace

bool Writable(const TrueColourFormat& f) {
  const int bits = f.bitsPerPixel;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (!OneRun(f.redMask) || !OneRun(f.greenMask) || !OneRun(f.blueMask)) return false;
  if ((f.redMask & f.greenMask) != 0 || (f.redMask & f.blueMask) != 0 ||
      (f.greenMask & f.blueMask) != 0) {
    return false;
  }
  // Held in 64 bits because shifting a 32-bit value by 32 is undefined.
  const std::uint64_t all = std::uint64_t{f.redMask} | f.greenMask | f.blueMask;
  return (all >> bits) == 0;
}

bool IsNativeRgb(const TrueColourFormat& f) {
  return f.bitsPerPixel == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 &&
         f.blueMask == 0xFF && f.lowByteFirst == (std::endian::native == std::endian::little);
}

TrueColourWriter::TrueColourWriter(const TrueColourFormat& format)
    : red_(Channel(format.redMask)),
      green_(Channel(format.greenMask)),
      blue_(Channel(format.blueMask)),
      bytes_(format.bitsPerPixel / 8),
      lowByteFirst_(format.lowByteFirst) {}

void TrueColourWriter::Write(const std::uint32_t* argb, std::size_t pitch, int width, int height,
                             std::uint8_t* out, std::size_t outPitch) const {
  const auto* in = reinterpret_cast<const std::uint8_t*>(argb);
  const auto bytes = static_cast<std::size_t>(bytes_);
  for (int y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(in + static_cast<std::size_t>(y) * pitch);
    std::uint8_t* target = out + static_cast<std::size_t>(y) * outPitch;
    for (int x = 0; x < width; ++x, target += bytes) {
      const std::uint32_t pixel = Pixel(row[x]);
      for (std::size_t b = 0; b < bytes; ++b) {
        // With two bytes and the high byte first, the shifts are 8 and then 0, so 0x8410 is stored
        // as 84 10.
        const std::size_t shift = 8 * (lowByteFirst_ ? b : bytes - 1 - b);
        target[b] = static_cast<std::uint8_t>(pixel >> shift);
      }
    }
  }
}

}  // namespace vimba
