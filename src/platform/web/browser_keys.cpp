#include "platform/web/browser_keys.h"

#include <array>
#include <utility>

namespace vimba {

namespace {

// The `code` names of the keys that are not letters, digits, function keys
// or keypad digits, with their HID usage IDs.
constexpr std::array<std::pair<std::string_view, int>, 39> kNamedKeys{
    {{"Enter", kHidEnter},
     {"Escape", kHidEscape},
     {"Backspace", kHidBackspace},
     {"Tab", kHidTab},
     {"Space", kHidSpace},
     {"Minus", kHidMinus},
     {"Equal", kHidEquals},
     {"BracketLeft", kHidLeftBracket},
     {"BracketRight", kHidRightBracket},
     {"Backslash", kHidBackslash},
     {"IntlHash", kHidNonUsHash},
     {"Semicolon", kHidSemicolon},
     {"Quote", kHidApostrophe},
     {"Backquote", kHidGrave},
     {"Comma", kHidComma},
     {"Period", kHidPeriod},
     {"Slash", kHidSlash},
     {"F11", kHidF11},
     {"F12", kHidF12},
     {"Pause", kHidPause},
     {"Insert", kHidInsert},
     {"Home", kHidHome},
     {"PageUp", kHidPageUp},
     {"Delete", kHidDelete},
     {"End", kHidEnd},
     {"PageDown", kHidPageDown},
     {"ArrowRight", kHidRight},
     {"ArrowLeft", kHidLeft},
     {"ArrowDown", kHidDown},
     {"ArrowUp", kHidUp},
     {"NumpadDivide", kHidKpDivide},
     {"NumpadMultiply", kHidKpMultiply},
     {"NumpadSubtract", kHidKpMinus},
     {"NumpadAdd", kHidKpPlus},
     {"NumpadEnter", kHidKpEnter},
     {"Numpad0", kHidKp0},
     {"NumpadDecimal", kHidKpPeriod},
     {"IntlBackslash", kHidNonUsBackslash},
     {"Digit0", kHid0}}};

// "KeyQ" -> 'Q', "Digit7" -> '7', "F10" -> 10, "Numpad7" -> 7; -1 when the
// code is not of that form.
int Suffix(std::string_view code, std::string_view prefix) {
  if (code.substr(0, prefix.size()) != prefix) return -1;
  std::string_view rest = code.substr(prefix.size());
  if (prefix == "Key") {
    return rest.size() == 1 && rest[0] >= 'A' && rest[0] <= 'Z' ? rest[0] - 'A' : -1;
  }
  if (rest.empty() || rest.size() > 2) return -1;
  int n = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

int HidUsageOfCode(std::string_view code) {
  if (int letter = Suffix(code, "Key"); letter >= 0) return kHidA + letter;
  if (int digit = Suffix(code, "Digit"); digit >= 1 && digit <= 9) return kHid1 + digit - 1;
  if (int f = Suffix(code, "F"); f >= 1 && f <= 10) return kHidF1 + f - 1;
  if (int kp = Suffix(code, "Numpad"); kp >= 1 && kp <= 9) return kHidKp1 + kp - 1;
  for (const auto& [name, hid] : kNamedKeys) {
    if (name == code) return hid;
  }
  return 0;
}

char32_t LayoutCharOfKey(std::string_view key, bool shift) {
  if (key.size() != 1) return 0;  // "Enter", "Shift", or a character beyond ASCII
  char c = key[0];
  if (c >= 'A' && c <= 'Z') return static_cast<char32_t>(c - 'A' + 'a');
  if (c >= 'a' && c <= 'z') return static_cast<char32_t>(c);
  if (shift || c <= 0x20 || c >= 0x7F) return 0;
  return static_cast<char32_t>(c);
}

std::optional<PcKeyEvent> TranslateBrowserKey(std::string_view code, std::string_view key,
                                              KeyModifiers mods) {
  int hid = HidUsageOfCode(code);
  if (hid == 0) return std::nullopt;
  // The browser says which case a letter came out in; the PC table derives
  // the case from Shift and Caps Lock, so Caps Lock is taken as the state
  // that gives the browser's case.
  if (key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'))) {
    bool upper = key[0] <= 'Z';
    mods.capsLock = upper != mods.shift;
  }
  return TranslatePcKey(hid, LayoutCharOfKey(key, mods.shift), mods);
}

}  // namespace vimba
