// The reference for a display that shows the credits in the VGA's text
// mode: the console's cells after the program's own credits, in a fresh
// 80 x 25 console, drawn by the text mode's renderer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vimba::test {

// 720 x 400 dots, 0xFFRRGGBB, row by row: the first with the cursor shown,
// the second with it hidden (no credits character blinks). The console
// then writes to a capture of its own.
std::array<std::vector<std::uint32_t>, 2> CreditsTextScreens();

}  // namespace vimba::test
