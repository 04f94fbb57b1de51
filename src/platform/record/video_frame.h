// A palette picture as the video encoder takes it: planar YUV 4:2:0 at twice
// the picture's width and height, each pixel a 2 x 2 block. The block's one
// chroma sample is the pixel's own colour, so single pixels keep their
// colour through the 4:2:0 subsampling. The colours are BT.601 studio range
// (luma 16..235, chroma 16..240), computed per register exactly as ffmpeg
// converts a palette picture, so a recording is the same as when ffmpeg
// converted and scaled the palette picture itself; here it costs a table
// lookup per pixel, and the encoder none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vimba {

struct Yuv8 {
  std::uint8_t y = 0;
  std::uint8_t u = 0;
  std::uint8_t v = 0;
};

// An 8-bit RGB colour in BT.601 studio range, in fixed point with 15
// fractional bits as ffmpeg's palette conversion computes it.
Yuv8 RgbToYuv601(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The bytes of a YUV 4:2:0 frame for a `width` x `height` picture: a luma
// plane of (2 width) x (2 height), then two chroma planes of width x height.
constexpr std::size_t DoubledYuvBytes(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 6;
}

// Writes the picture (`indices`, shown through `registers`: 256 triples of
// 6-bit DAC values) into `out`, DoubledYuvBytes(width, height) long.
void DoubledYuv420(const std::uint8_t* indices, int width, int height,
                   const std::uint8_t* registers, std::uint8_t* out);

}  // namespace vimba
