// The image a GIF frame needs on top of the previous one: the smallest
// rectangle that holds every pixel whose shown colour (its index through the
// frame's colour registers) changed, with a transparent index for the
// pixels inside it that still show the previous frame's colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph/display.h"

namespace vimba {

struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int transparent = -1;                // the index that keeps the pixel below, or -1
  std::vector<std::uint8_t> indices;   // width x height, row by row
};

// The whole of `current`, without transparency: the first frame.
void WholeImage(const Picture& current, GifImage& image);

// What changed from `previous` to `current` (the same size). The
// transparent index is the lowest one no changed pixel uses (none when all
// 256 are used); an unchanged pixel takes it, or its own index where that
// continues a run of its own index, which compresses better. When nothing
// changed, the image is one transparent pixel.
void ChangeImage(const Picture& previous, const Picture& current, GifImage& image);

}  // namespace vimba
