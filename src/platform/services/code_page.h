// Code page 437, the PC's text-mode character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vimba {

// The Unicode code point shown for a code page 437 character (0..255).
char32_t Cp437ToUnicode(std::uint8_t c);

// Appends the UTF-8 form of code page 437 character `c` to `out`.
void AppendCp437AsUtf8(std::uint8_t c, std::string& out);

// Converts UTF-8 text to code page 437. Characters without a code page 437
// form become '?'.
std::string Cp437FromUtf8(std::string_view utf8);

}  // namespace vimba
