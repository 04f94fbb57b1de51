// The run's screenshot (--screenshot): its place is checked before the
// animation starts, and the screen is saved when the program closes the
// display (not on the fatal ways out, which skip the program's shutdown).
#pragma once

#include <string>

namespace vimba {

// Checks that `path` names a PNG file and that a file can be made for it
// (record/output_file.h), and registers the close observer that writes it.
// False with a reason when it cannot.
bool ArrangeScreenshot(const std::string& path, std::string& error);

}  // namespace vimba
