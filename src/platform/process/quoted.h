// Text from outside (an argument, a file name, a variable of the
// environment) as every message of the program shows it.
#pragma once

#include <string>
#include <string_view>

namespace vimba {

// Quoted, with control characters and non-ASCII bytes escaped, so the message
// stays one readable line whatever the text holds.
std::string Quoted(std::string_view text);

}  // namespace vimba
