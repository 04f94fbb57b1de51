// The screenshot key: the current screen as an indexed PNG in the current
// directory, named by the date, the time and the frame number, never
// overwriting a file that is already there.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/graph/display.h"

namespace vimba {

// "vimba-YYYYMMDD-HHMMSS-frameN" for the local time `when`.
std::string ScreenshotStem(const std::tm& when, std::uint64_t frame);

// Writes `picture` into `directory` as STEM.png, or STEM-2.png, STEM-3.png...
// when that name is taken. Returns the name written, or an empty string with
// the reason in `error`.
std::string SaveNewScreenshot(const std::string& directory, const std::string& stem,
                              const Picture& picture, std::uint32_t seed, std::uint64_t frame,
                              std::string& error);

}  // namespace vimba
