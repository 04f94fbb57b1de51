// The escape sequences that more than one part of the terminal display
// writes, each said once here; those the console writes too (the terminal's
// own colours, SGR 0, and the clear) come from services/text_escapes.h.
#pragma once

#include <string>
#include <string_view>

#include "platform/services/text_escapes.h"

namespace vimba {

// Synchronized output (DEC private mode 2026): a terminal that knows it
// shows what comes between the two at once, never half drawn; the others
// ignore both.
inline constexpr std::string_view kBeginSynchronized = "\x1b[?2026h";
inline constexpr std::string_view kEndSynchronized = "\x1b[?2026l";

// Ends an escape sequence cut short: CAN cancels it, so the bytes that
// follow are not taken as its end; then ST, which ends a picture's string
// (DCS, APC) in a terminal that does not take CAN inside one, and which is
// ignored on its own.
inline constexpr std::string_view kCancelSequence = "\x18\x1b\\";

// Appends the move of the cursor to `row`, `column` (0-based; CUP).
void AppendCursorTo(int row, int column, std::string& out);

}  // namespace vimba
