// The screen reduced to fewer pixels, keeping the brightest pixel of each
// block.
//
// A smaller picture that averaged or sampled its blocks would lose the
// demo's single lit pixels (a particle head is one pixel) in the black around
// them. Here each output pixel covers a block of screen pixels and takes the
// colour index of the brightest of them, judged by the colour the register
// holds now, so a particle never vanishes. The terminal's dots and a window
// smaller than the screen both show this reduction.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graph/display.h"

namespace vimba {

// Fills `indices` with `wide` x `high` colour indices, row by row (1 <= wide
// <= picture.width, 1 <= high <= picture.height). Output pixel (u, v) covers
// screen columns [u * width / wide, (u + 1) * width / wide) and the rows
// likewise, so every screen pixel counts in exactly one block.
void ReduceToBrightest(const Picture& picture, int wide, int high, std::vector<std::uint8_t>& indices);

}  // namespace vimba
