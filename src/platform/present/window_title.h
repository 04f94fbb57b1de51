// The window's title: the run's seed, so that a run worth seeing again can
// be repeated, and what the window is doing, so that nothing needs drawing
// into the picture: recording, held by Pause, or a notice such as the name
// of the screenshot just saved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vimba {

// "vimba - seed 7", then " - ● REC", " - paused" and " - NOTICE" as they apply.
std::string WindowTitle(std::uint32_t seed, bool recording, bool paused, std::string_view notice);

}  // namespace vimba
