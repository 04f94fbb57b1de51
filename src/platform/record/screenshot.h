// Indexed screenshots: the screen as an 8-bit palette PNG, each pixel its
// colour index, the 256 colour registers as the palette.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph/display.h"

namespace vimba {

// Writes `picture` to `path` through a temporary file beside it that is
// renamed into place, so a failure never leaves a partial file. Text chunks
// name the program, the seed and the frame. On failure returns false with
// the reason in `error`.
bool WriteIndexedPng(const std::string& path, const Picture& picture, std::uint32_t seed,
                     std::uint64_t frame, std::string& error);

// Checks that `path` can be created: a temporary file beside it is made and
// removed again. On failure returns false with the reason in `error`.
bool CheckCreatable(const std::string& path, std::string& error);

// Writes the screenshot of this run; a failure is reported on standard error
// and makes the program's exit status 2 instead of 0.
void SaveScreenshot(const std::string& path, const Picture& picture, std::uint64_t frame);

}  // namespace vimba
