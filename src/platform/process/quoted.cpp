#include "platform/process/quoted.h"

#include <cstdio>

namespace vimba {

// Printable ASCII stays as it is (a backslash doubled); a line feed is \n,
// every other byte \xHH.
std::string Quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else if (b == '\n') {
      out += "\\n";
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out + "'";
}

}  // namespace vimba
