#include "platform/terminal/size_notice.h"

#include <algorithm>
#include <vector>

#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/escapes.h"

namespace vimba {

namespace {

// `text` (ASCII) in lines of at most `width` characters, broken at blanks.
std::vector<std::string_view> WrapWords(std::string_view text, std::size_t width) {
  std::vector<std::string_view> lines;
  while (!text.empty() && width > 0) {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    std::size_t length = text.size();
    if (length > width) {
      std::size_t blank = text.rfind(' ', width);
      length = blank == std::string_view::npos || blank == 0 ? width : blank;
    }
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

}  // namespace

std::string TooSmallText(int columns, int rows) {
  return "the terminal (" + std::to_string(columns) + " x " + std::to_string(rows) +
         " cells) is too small for the picture; it needs at least " + std::to_string(kMinDotsWide) + " x " +
         std::to_string((kMinDotsHigh + 1) / 2) + " cells";
}

void AppendCentredText(std::string_view text, int columns, int rows, std::string& out) {
  out += kDefaultColours;
  out += kClearScreen;
  if (columns <= 0 || rows <= 0) return;
  std::vector<std::string_view> lines = WrapWords(text, static_cast<std::size_t>(columns));
  const int shown = std::min(static_cast<int>(lines.size()), rows);
  const int top = (rows - shown) / 2;
  for (int i = 0; i < shown; ++i) {
    std::string_view line = lines[static_cast<std::size_t>(i)];
    const int left = (columns - static_cast<int>(line.size())) / 2;
    AppendCursorTo(top + i, left, out);
    out += line;
  }
}

}  // namespace vimba
