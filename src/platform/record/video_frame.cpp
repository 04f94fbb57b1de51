#include "platform/record/video_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/graph/colours.h"

namespace vimba {

namespace {

constexpr int kShift = 15;
// A (positive) coefficient in fixed point, rounded to nearest as ffmpeg rounds its own.
int Fixed(double c) {
  return static_cast<int>(std::lround(c * (1 << kShift)));
}
// Luma spans 219 steps (16..235), chroma 224 (16..240), of the 255 of RGB.
constexpr double kLuma = 219.0 / 255;
constexpr double kChroma = 224.0 / 255;

std::uint8_t Clip(int v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

Yuv8 RgbToYuv601(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  static const int kRy = Fixed(0.299 * kLuma), kGy = Fixed(0.587 * kLuma),
                   kBy = Fixed(0.114 * kLuma);
  static const int kRu = Fixed(0.169 * kChroma), kGu = Fixed(0.331 * kChroma),
                   kBu = Fixed(0.500 * kChroma);
  static const int kRv = Fixed(0.500 * kChroma), kGv = Fixed(0.419 * kChroma),
                   kBv = Fixed(0.081 * kChroma);
  const int r = red, g = green, b = blue;
  // Offsets 16 and 128 with half a step for rounding: (33 / 2) and (257 / 2) steps.
  const int y = kRy * r + kGy * g + kBy * b + (33 << (kShift - 1));
  const int u = -kRu * r - kGu * g + kBu * b + (257 << (kShift - 1));
  const int v = kRv * r - kGv * g - kBv * b + (257 << (kShift - 1));
  return {Clip(y >> kShift), Clip(u >> kShift), Clip(v >> kShift)};
}

void DoubledYuv420(const std::uint8_t* indices, int width, int height,
                   const std::uint8_t* registers, std::uint8_t* out) {
  std::array<Yuv8, 256> table;
  const RgbPalette rgb = RegistersToRgb(registers);
  for (std::size_t i = 0; i < table.size(); ++i)
    table[i] = RgbToYuv601(rgb[i].red, rgb[i].green, rgb[i].blue);
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  std::uint8_t* luma = out;
  std::uint8_t* blue = out + 4 * w * h;
  std::uint8_t* red = blue + w * h;
  for (std::size_t row = 0; row < h; ++row) {
    const std::uint8_t* from = indices + row * w;
    std::uint8_t* top = luma + 2 * row * 2 * w;
    for (std::size_t x = 0; x < w; ++x) {
      const Yuv8 c = table[from[x]];
      top[2 * x] = top[2 * x + 1] = c.y;
      blue[row * w + x] = c.u;
      red[row * w + x] = c.v;
    }
    std::memcpy(top + 2 * w, top, 2 * w);  // the second row of each block
  }
}

}  // namespace vimba
