#include "platform/terminal/escapes.h"

#include <charconv>

namespace vimba {

void AppendCursorTo(int row, int column, std::string& out) {
  char number[16];
  out += "\x1b[";
  out.append(number, std::to_chars(number, number + sizeof number, row + 1).ptr);
  out += ';';
  out.append(number, std::to_chars(number, number + sizeof number, column + 1).ptr);
  out += 'H';
}

}  // namespace vimba
