// The image a GIF frame needs on top of the previous one, by the colours
// pixels show rather than by their indices: the smallest rectangle that
// holds every pixel whose shown colour (its index through the frame's colour
// registers) changed, a colour table of just the colours the image uses (one
// entry for all the indices that show a colour), and a transparent entry for
// pixels inside it that still show the previous frame's colour where that
// is needed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/graph/display.h"

namespace vimba {

struct GifImage {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int transparent = -1;                              // the entry that keeps the pixel below, or -1
  std::vector<std::array<std::uint8_t, 3>> colours;  // the colour table: 6-bit DAC values per entry
  std::vector<std::uint8_t> indices;                 // table entries, width x height, row by row
};

// The bits of the image's colour table in the file (1..8): it holds
// 2^bits entries, the used ones first.
int TableBits(const GifImage& image);

// The whole of `current`, without transparency: the first frame.
void WholeImage(const Picture& current, GifImage& image);

// What changed from `previous` to `current` (the same size). An unchanged
// pixel inside the rectangle takes its own colour where the table holds it
// (the table holds the changed pixels' colours), and the transparent entry
// otherwise; the transparent entry exists only when some pixel needs it.
// When nothing changed, the image is one transparent pixel.
void ChangeImage(const Picture& previous, const Picture& current, GifImage& image);

}  // namespace vimba
