// The seed of the run on standard error, for the displays that do not show
// it while they run (the terminal and headless; a window has it in its
// title, the web page beside its screen): "vimba: seed N" when the program
// ends after the animation ran, however it ends, so that a run worth seeing
// again can be repeated with --seed N.
#pragma once

#include <cstdint>
#include <string>

namespace vimba {

// From now on the line is written at the end (once, whatever the calls).
void NoteSeedAtExit();

// The line itself, "vimba: seed N\n".
std::string SeedLine(std::uint32_t seed);

}  // namespace vimba
