// What the terminal shows while Pause holds the animation: the word
// "paused" in cells the picture leaves free, under it, or beside it where
// it fills the terminal's height; never in the picture's own cells, so
// neither the picture nor a recording (which takes the computed frame)
// shows it. It is text on the black around the picture, written and then
// blanked again in the terminal's colour mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/colour_mode.h"

namespace vimba {

inline constexpr std::string_view kPausedText = "paused";

// The cells a picture covers: `columns` x `rows` from column `left`, row
// `top` (0-based).
struct CellBox {
  int left = 0, top = 0, columns = 0, rows = 0;
};

// Where a text of `length` cells starts (0-based).
struct SignPlace {
  int row = 0, column = 0;
  bool operator==(const SignPlace&) const = default;
};

// The place for the sign in a terminal of `columns` x `rows` cells around
// `picture`: on the row under the picture, centred under it; where the
// picture reaches the last row, on its last row in the margin to its right,
// else to its left, centred there; nothing where no margin is that wide.
std::optional<SignPlace> PlacePauseSign(int columns, int rows, const CellBox& picture,
                                        std::size_t length = kPausedText.size());

// Appends the sign at `place`, light grey on black in `mode`, or, when not
// `shown`, the blanks that take it away again. The colours are left set.
void AppendPauseSign(const SignPlace& place, ColourMode mode, bool shown, std::string& out);

}  // namespace vimba
