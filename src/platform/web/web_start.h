// Start-up of the run-time in a web page.
#pragma once

#include <string>
#include <vector>

namespace vimba {

// Appends the options of the page's address (?seed=N&fps=N&frames=N) to the
// command line; outside a page, nothing. False, with the reason worded for
// the page, when the address has a parameter the page does not know.
bool AppendPageOptions(std::vector<std::string>& args, std::string& error);

}  // namespace vimba
