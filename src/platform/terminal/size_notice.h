// What the terminal shows while it is too small for the picture: the words
// the program says when it starts in a terminal that small, centred.
#pragma once

#include <string>
#include <string_view>

namespace vimba {

// "the terminal (20 x 8 cells) is too small for the picture; it needs at
// least 32 x 12 cells".
std::string TooSmallText(int columns, int rows);

// Appends bytes that clear a terminal of `columns` x `rows` cells in its own
// colours and write `text` in the middle, wrapped between words to the
// width (a word longer than a line is cut). Lines that do not fit are left
// out.
void AppendCentredText(std::string_view text, int columns, int rows, std::string& out);

}  // namespace vimba
