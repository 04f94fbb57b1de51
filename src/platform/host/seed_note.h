// The seed of the run on standard error, for the displays whose own words
// do not outlast the run (the terminal, headless, and the window, whose
// title goes with it; not the web page, which shows it beside its screen,
// nor a screensaver, whose standard error is the daemon's log): "vimba: seed
// N" when the program ends after the animation ran, however it ends, so that
// a run worth seeing again can be repeated with --seed N.
#pragma once

#include <cstdint>
#include <string>

namespace vimba {

// From now on the line is written at the end (once, whatever the calls).
void NoteSeedAtExit();

// The line itself, "vimba: seed N\n".
std::string SeedLine(std::uint32_t seed);

}  // namespace vimba
