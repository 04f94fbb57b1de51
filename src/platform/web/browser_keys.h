// Browser key events to PC keys.
//
// A KeyboardEvent names the physical key by its `code` ("KeyQ", "F10",
// "Escape"), which stands one to one for a USB HID usage ID, and the
// character of the user's layout by its `key`. Both go through the PC
// keyboard's one translation table.
#pragma once

#include <optional>
#include <string_view>

#include "platform/keys/pc_keys.h"

namespace vimba {

// The HID usage ID of a KeyboardEvent `code`; 0 for codes the PC keyboard has
// no key for (modifiers alone, media keys, unknown names).
int HidUsageOfCode(std::string_view code);

// The character the layout gives the key without modifiers, judged from the
// event's `key`: a letter in lower case, another printable ASCII character
// when Shift is not held, and 0 (unknown: the US layout decides) otherwise.
char32_t LayoutCharOfKey(std::string_view key, bool shift);

// The PC key for a browser key press, or nothing when the PC keyboard would
// report none. A letter keeps the case the browser reports.
std::optional<PcKeyEvent> TranslateBrowserKey(std::string_view code, std::string_view key,
                                              KeyModifiers mods);

}  // namespace vimba
