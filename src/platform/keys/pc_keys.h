// The PC keyboard as the BIOS reports it: a key press becomes a character
// code and a scan code. Ordinary keys give their character; extended keys
// (function keys, cursor keys, Alt combinations) give character 0 and a scan
// code. This is the one translation table for every kind of input that names
// physical keys: SDL scancodes and browser key codes both follow the USB HID
// usage IDs used here.
#pragma once

#include <cstdint>
#include <optional>

namespace vimba {

// USB HID usage IDs of the keys the table knows (SDL_Scancode has the same values).
enum HidKey : int {
  kHidA = 4, kHidZ = 29, kHid1 = 30, kHid0 = 39,
  kHidEnter = 40, kHidEscape = 41, kHidBackspace = 42, kHidTab = 43, kHidSpace = 44,
  kHidMinus = 45, kHidEquals = 46, kHidLeftBracket = 47, kHidRightBracket = 48,
  kHidBackslash = 49, kHidNonUsHash = 50, kHidSemicolon = 51, kHidApostrophe = 52,
  kHidGrave = 53, kHidComma = 54, kHidPeriod = 55, kHidSlash = 56,
  kHidF1 = 58, kHidF10 = 67, kHidF11 = 68, kHidF12 = 69,
  kHidPause = 72, kHidInsert = 73, kHidHome = 74, kHidPageUp = 75, kHidDelete = 76,
  kHidEnd = 77, kHidPageDown = 78, kHidRight = 79, kHidLeft = 80, kHidDown = 81, kHidUp = 82,
  kHidKpDivide = 84, kHidKpMultiply = 85, kHidKpMinus = 86, kHidKpPlus = 87, kHidKpEnter = 88,
  kHidKp1 = 89, kHidKp9 = 97, kHidKp0 = 98, kHidKpPeriod = 99, kHidNonUsBackslash = 100,
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// One entry of the keyboard buffer. (0, 0) is the break key.
struct PcKeyEvent {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  bool operator==(const PcKeyEvent&) const = default;
};

// Translates a key press. `hidKey` names the physical key. `layoutChar` is
// the character the user's keyboard layout gives that key without modifiers
// (0 when unknown): when it is printable ASCII, letters, digits and
// punctuation follow the layout, so q is q on any layout. Returns nothing for
// keys and combinations the PC keyboard does not report (a lone modifier,
// Ctrl+Alt+key, Pause without Ctrl).
std::optional<PcKeyEvent> TranslatePcKey(int hidKey, char32_t layoutChar, KeyModifiers mods);

// Ctrl+Pause (Ctrl+Break) is the break key.
inline constexpr PcKeyEvent kBreakKey{0, 0};

}  // namespace vimba
