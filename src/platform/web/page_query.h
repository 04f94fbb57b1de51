// Options from the page's address: ?seed=N&fps=N&frames=N.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vimba {

// What the query part of the page's address asks for.
struct PageQuery {
  // The command-line options, in their order: "seed=5" gives "--seed=5"
  // (a name without "=" gives "--seed=", an empty value), so the
  // command-line parser judges the values. Values are percent-decoded.
  std::vector<std::string> options;
  // A parameter the page does not know, as the command line refuses an
  // unknown option: "unknown parameter 'foo' in the address; known: seed,
  // fps, frames". Empty when there is none.
  std::string error;
};

// Reads `query` ("?seed=5&fps=30", the leading "?" optional; empty pairs,
// as in "?&seed=5", are skipped).
PageQuery ReadPageQuery(std::string_view query);

// A command-line parser's message about a page option, worded for the page:
// "--seed needs a whole number ..." becomes "parameter 'seed' in the address
// needs a whole number ...". Other messages stay as they are.
std::string PageWordedError(const std::string& commandLineError);

}  // namespace vimba
