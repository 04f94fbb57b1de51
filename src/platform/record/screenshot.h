// Indexed screenshots: the screen as an 8-bit palette PNG, each pixel its
// colour index, the 256 colour registers as the palette.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph/display.h"

namespace vimba {

// Writes `picture` to `path` as an output file (record/output_file.h): the
// image takes the name only once it is complete, and a failure leaves what
// had the name as it was. Text chunks name the program, the seed and the
// frame. On failure returns false with the reason in `error`.
bool WriteIndexedPng(const std::string& path, const Picture& picture, std::uint32_t seed,
                     std::uint64_t frame, std::string& error);

// Writes the screenshot of this run; a failure is reported on standard error
// and makes the program's exit status 2 instead of 0.
void SaveScreenshot(const std::string& path, const Picture& picture, std::uint64_t frame);

}  // namespace vimba
