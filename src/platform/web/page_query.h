// Options from the page's address: ?seed=N&fps=N&frames=N.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vimba {

// The command-line options that the query part of the page's address asks
// for, in their order: "seed=5" gives "--seed=5", a name without "=" gives
// "--name" alone, so the command-line parser judges the values and reports
// what is wrong. Names other than seed, fps and frames belong to the page's
// host and are left alone. Values are percent-decoded. A leading "?" is skipped.
std::vector<std::string> PageQueryOptions(std::string_view query);

}  // namespace vimba
