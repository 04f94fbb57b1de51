#include "platform/keys/pc_keys.h"

#include <array>

namespace vimba {

namespace {

// What a key gives in each shift state: 0 for nothing, a character code, or
// kExt | scan for an extended key (character 0 and that scan code).
constexpr std::uint16_t kExt = 0x100;
constexpr std::uint16_t E(int scan) { return static_cast<std::uint16_t>(kExt | scan); }

struct KeyRow {
  std::uint8_t scan;  // the key's own scan code, reported with its characters
  std::uint16_t normal, shift, ctrl, alt;
};

// The US layout, indexed by the key's unshifted ASCII character.
struct CharKey {
  char base;
  KeyRow row;
};

constexpr CharKey kCharKeys[] = {
    {'1', {2, '1', '!', 0, E(120)}},   {'2', {3, '2', '@', E(3), E(121)}},
    {'3', {4, '3', '#', 0, E(122)}},   {'4', {5, '4', '$', 0, E(123)}},
    {'5', {6, '5', '%', 0, E(124)}},   {'6', {7, '6', '^', 30, E(125)}},
    {'7', {8, '7', '&', 0, E(126)}},   {'8', {9, '8', '*', 0, E(127)}},
    {'9', {10, '9', '(', 0, E(128)}},  {'0', {11, '0', ')', 0, E(129)}},
    {'-', {12, '-', '_', 31, E(130)}}, {'=', {13, '=', '+', 0, E(131)}},
    {'[', {26, '[', '{', 27, E(26)}},  {']', {27, ']', '}', 29, E(27)}},
    {';', {39, ';', ':', 0, E(39)}},   {'\'', {40, '\'', '"', 0, E(40)}},
    {'`', {41, '`', '~', 0, E(41)}},   {'\\', {43, '\\', '|', 28, E(43)}},
    {',', {51, ',', '<', 0, E(51)}},   {'.', {52, '.', '>', 0, E(52)}},
    {'/', {53, '/', '?', 0, E(53)}},
};

// PC scan codes of the letters a..z.
constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The US character of each physical character key, by HID usage.
char UsBase(int hid) {
  if (hid >= kHidA && hid <= kHidZ) return static_cast<char>('a' + (hid - kHidA));
  if (hid >= kHid1 && hid < kHid0) return static_cast<char>('1' + (hid - kHid1));
  switch (hid) {
    case kHid0: return '0';
    case kHidMinus: return '-';
    case kHidEquals: return '=';
    case kHidLeftBracket: return '[';
    case kHidRightBracket: return ']';
    case kHidBackslash: case kHidNonUsHash: return '\\';
    case kHidSemicolon: return ';';
    case kHidApostrophe: return '\'';
    case kHidGrave: return '`';
    case kHidComma: return ',';
    case kHidPeriod: return '.';
    case kHidSlash: return '/';
    case kHidNonUsBackslash: return '\\';
    default: return 0;
  }
}

std::optional<KeyRow> CharRow(char base) {
  if (base >= 'a' && base <= 'z') {
    std::uint8_t scan = kLetterScan[base - 'a'];
    auto lower = static_cast<std::uint16_t>(static_cast<unsigned char>(base));
    return KeyRow{scan, lower, static_cast<std::uint16_t>(lower - 32),
                  static_cast<std::uint16_t>(base - 'a' + 1), E(scan)};
  }
  for (const CharKey& k : kCharKeys) {
    if (k.base == base) return k.row;
  }
  return std::nullopt;
}

// Keys that are not characters of the layout.
std::optional<KeyRow> OtherRow(int hid, bool numLock, bool& isKeypadDigit) {
  isKeypadDigit = false;
  if (hid >= kHidF1 && hid <= kHidF10) {
    int i = hid - kHidF1;
    return KeyRow{static_cast<std::uint8_t>(59 + i), E(59 + i), E(84 + i), E(94 + i), E(104 + i)};
  }
  // Keypad digits: with Num Lock the digit, otherwise the cursor key on it.
  static constexpr std::array<int, 10> kKeypadCursor = {kHidInsert, kHidEnd, kHidDown, kHidPageDown,
                                                        kHidLeft, 0, kHidRight, kHidHome,
                                                        kHidUp, kHidPageUp};
  if ((hid >= kHidKp1 && hid <= kHidKp9) || hid == kHidKp0) {
    int digit = hid == kHidKp0 ? 0 : hid - kHidKp1 + 1;
    if (numLock) {
      isKeypadDigit = true;
      auto c = static_cast<std::uint16_t>('0' + digit);
      static constexpr std::uint8_t kScan[10] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73};
      return KeyRow{kScan[digit], c, c, 0, 0};
    }
    if (kKeypadCursor[static_cast<std::size_t>(digit)] == 0) return std::nullopt;
    hid = kKeypadCursor[static_cast<std::size_t>(digit)];
  }
  if (hid == kHidKpPeriod) {
    if (numLock) return KeyRow{83, '.', '.', 0, 0};
    hid = kHidDelete;
  }
  switch (hid) {
    case kHidEscape: return KeyRow{1, 27, 27, 27, E(1)};
    case kHidBackspace: return KeyRow{14, 8, 8, 127, E(14)};
    case kHidTab: return KeyRow{15, 9, E(15), E(148), E(165)};
    case kHidEnter: return KeyRow{28, 13, 13, 10, E(28)};
    case kHidSpace: return KeyRow{57, ' ', ' ', ' ', ' '};
    case kHidF11: return KeyRow{87, E(133), E(135), E(137), E(139)};
    case kHidF12: return KeyRow{88, E(134), E(136), E(138), E(140)};
    case kHidHome: return KeyRow{71, E(71), E(71), E(119), E(151)};
    case kHidUp: return KeyRow{72, E(72), E(72), E(141), E(152)};
    case kHidPageUp: return KeyRow{73, E(73), E(73), E(132), E(153)};
    case kHidLeft: return KeyRow{75, E(75), E(75), E(115), E(155)};
    case kHidRight: return KeyRow{77, E(77), E(77), E(116), E(157)};
    case kHidEnd: return KeyRow{79, E(79), E(79), E(117), E(159)};
    case kHidDown: return KeyRow{80, E(80), E(80), E(145), E(160)};
    case kHidPageDown: return KeyRow{81, E(81), E(81), E(118), E(161)};
    case kHidInsert: return KeyRow{82, E(82), E(82), E(146), E(162)};
    case kHidDelete: return KeyRow{83, E(83), E(83), E(147), E(163)};
    case kHidKpEnter: return KeyRow{28, 13, 13, 10, E(166)};
    case kHidKpDivide: return KeyRow{53, '/', '/', E(149), E(164)};
    case kHidKpMultiply: return KeyRow{55, '*', '*', E(150), E(55)};
    case kHidKpMinus: return KeyRow{74, '-', '-', E(142), E(74)};
    case kHidKpPlus: return KeyRow{78, '+', '+', E(144), E(78)};
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<PcKeyEvent> TranslatePcKey(int hidKey, char32_t layoutChar, KeyModifiers mods) {
  if (hidKey == kHidPause) {
    if (mods.ctrl) return kBreakKey;
    return std::nullopt;
  }
  if (mods.ctrl && mods.alt) return std::nullopt;

  std::optional<KeyRow> row;
  bool letter = false;
  bool keypadDigit = false;
  char base = UsBase(hidKey);
  if (base != 0) {
    // The layout decides which character key this is, when it says.
    if (layoutChar > 0x20 && layoutChar < 0x7F) {
      char c = static_cast<char>(layoutChar);
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (CharRow(c)) base = c;
    }
    row = CharRow(base);
    letter = base >= 'a' && base <= 'z';
  } else {
    row = OtherRow(hidKey, mods.numLock, keypadDigit);
  }
  if (!row) return std::nullopt;

  std::uint16_t code;
  if (mods.alt) {
    code = row->alt;
  } else if (mods.ctrl) {
    code = row->ctrl;
  } else {
    bool shifted = mods.shift;
    if (letter && mods.capsLock) shifted = !shifted;
    if (keypadDigit && mods.shift) {
      // Shift with Num Lock on gives the cursor key of the keypad.
      return TranslatePcKey(hidKey, 0, KeyModifiers{.numLock = false});
    }
    code = shifted ? row->shift : row->normal;
  }
  if (code == 0) return std::nullopt;
  if (code & kExt) return PcKeyEvent{0, static_cast<std::uint8_t>(code & 0xFF)};
  return PcKeyEvent{static_cast<std::uint8_t>(code), row->scan};
}

}  // namespace vimba
