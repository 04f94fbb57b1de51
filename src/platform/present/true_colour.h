// Pixels for an X server's true-colour visual of any depth: 32-bit colour
// (0xAARRGGBB, present/frame_convert.h) into the visual's own pixels, each
// channel rounded to the bits its mask gives it (5-6-5 at depth 16, as Xvnc
// often runs; 8-8-8 at depth 24; 10-10-10 at depth 30), in as many bytes a
// pixel as the server stores at that depth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vimba {

struct TrueColourFormat {
  std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
  int bitsPerPixel = 0;      // 8, 16, 24 or 32
  bool lowByteFirst = true;  // the server's byte order for images
};

// Whether pixels of `format` can be written: each mask one run of 1 to 16
// bits, the three apart from each other and within the pixel.
bool Writable(const TrueColourFormat& format);

// Whether 0x00RRGGBB words, as this machine stores them, are the format's
// pixels already (depth 24 or 32 on most servers): no conversion needed.
bool IsNativeRgb(const TrueColourFormat& format);

class TrueColourWriter {
 public:
  TrueColourWriter() = default;
  explicit TrueColourWriter(const TrueColourFormat& format);

  // The visual's pixel for 0xAARRGGBB (the alpha byte is ignored).
  std::uint32_t Pixel(std::uint32_t argb) const {
    return red_[(argb >> 16) & 0xFF] | green_[(argb >> 8) & 0xFF] | blue_[argb & 0xFF];
  }

  // `width` x `height` pixels of `argb`, `pitch` bytes from one row's start
  // to the next, into `out`, `outPitch` bytes a row, in the server's byte
  // order.
  void Write(const std::uint32_t* argb, std::size_t pitch, int width, int height, std::uint8_t* out,
             std::size_t outPitch) const;

 private:
  std::array<std::uint32_t, 256> red_{}, green_{}, blue_{};  // a channel's value at its place
  int bytes_ = 4;
  bool lowByteFirst_ = true;
};

}  // namespace vimba
