#include "platform/terminal/pause_sign.h"

#include <algorithm>

#include "platform/terminal/escapes.h"

namespace vimba {

namespace {

constexpr std::uint32_t kSignColour = 0xAAAAAA;  // the VGA's light grey

}  // namespace

std::optional<SignPlace> PlacePauseSign(int columns, int rows, const CellBox& picture, std::size_t length) {
  const int wide = static_cast<int>(std::min<std::size_t>(length, 1000));
  if (wide <= 0 || columns < wide || rows <= 0) return std::nullopt;
  const int below = std::max(picture.top + picture.rows, 0);
  if (below < rows) {
    const int column = picture.left + (picture.columns - wide) / 2;
    return SignPlace{below, std::clamp(column, 0, columns - wide)};
  }
  const int last = rows - 1;
  const int rightStart = std::clamp(picture.left + picture.columns, 0, columns);
  const int right = columns - rightStart;
  const int left = std::clamp(picture.left, 0, columns);
  if (right >= wide) return SignPlace{last, rightStart + (right - wide) / 2};
  if (left >= wide) return SignPlace{last, (left - wide) / 2};
  return std::nullopt;
}

void AppendPauseSign(const SignPlace& place, ColourMode mode, bool shown, std::string& out) {
  AppendCursorTo(place.row, place.column, out);
  out += "\x1b[0;";
  if (shown) {
    AppendColourParameters(mode, true, ColourCode(mode, kSignColour), out);
    out += ';';
  }
  AppendColourParameters(mode, false, BlackCode(mode), out);
  out += 'm';
  if (shown) {
    out += kPausedText;
  } else {
    out.append(kPausedText.size(), ' ');
  }
}

}  // namespace vimba
