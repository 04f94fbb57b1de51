// Start-up of the run-time in a web page.
#pragma once

#include <string>
#include <vector>

namespace vimba {

// Appends the options of the page's address (?seed=N&fps=N&frames=N) to the
// command line; outside a page, nothing.
void AppendPageOptions(std::vector<std::string>& args);

}  // namespace vimba
