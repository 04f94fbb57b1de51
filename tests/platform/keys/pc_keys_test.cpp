#include "platform/keys/pc_keys.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kCaps{.capsLock = true};

int Hid(char letter) { return kHidA + (letter - 'a'); }

TEST(PcKeys, TranslationTable) {
  struct Case {
    const char* what;
    int hid;
    char32_t layout;
    KeyModifiers mods;
    PcKeyEvent expected;
  };
  const Case cases[] = {
      {"q", Hid('q'), U'q', kNone, {'q', 16}},
      {"Shift+q", Hid('q'), U'q', kShift, {'Q', 16}},
      {"Caps q", Hid('q'), U'q', kCaps, {'Q', 16}},
      {"Caps Shift q", Hid('q'), U'q', {.shift = true, .capsLock = true}, {'q', 16}},
      {"Ctrl+a", Hid('a'), U'a', kCtrl, {1, 30}},
      {"Ctrl+z", Hid('z'), U'z', kCtrl, {26, 44}},
      {"Ctrl+c is an ordinary 3", Hid('c'), U'c', kCtrl, {3, 46}},
      {"Alt+q", Hid('q'), U'q', kAlt, {0, 16}},
      {"Alt+m", Hid('m'), U'm', kAlt, {0, 50}},
      {"Alt+1", kHid1, U'1', kAlt, {0, 120}},
      {"Alt+0", kHid0, U'0', kAlt, {0, 129}},
      {"Shift+1", kHid1, U'1', kShift, {'!', 2}},
      {"Caps leaves digits", kHid1, U'1', kCaps, {'1', 2}},
      {"Enter", kHidEnter, 0, kNone, {13, 28}},
      {"Backspace", kHidBackspace, 0, kNone, {8, 14}},
      {"Tab", kHidTab, 0, kNone, {9, 15}},
      {"Shift+Tab", kHidTab, 0, kShift, {0, 15}},
      {"Esc", kHidEscape, 0, kNone, {27, 1}},
      {"Space", kHidSpace, U' ', kNone, {' ', 57}},
      {"F1", kHidF1, 0, kNone, {0, 59}},
      {"F10", kHidF10, 0, kNone, {0, 68}},
      {"Shift+F1", kHidF1, 0, kShift, {0, 84}},
      {"Ctrl+F10", kHidF10, 0, kCtrl, {0, 103}},
      {"Alt+F1", kHidF1, 0, kAlt, {0, 104}},
      {"Alt+F10 reads as q", kHidF10, 0, kAlt, {0, 113}},
      {"F11", kHidF11, 0, kNone, {0, 133}},
      {"F12", kHidF12, 0, kNone, {0, 134}},
      {"Alt+F12", kHidF12, 0, kAlt, {0, 140}},
      {"Up", kHidUp, 0, kNone, {0, 72}},
      {"Left", kHidLeft, 0, kNone, {0, 75}},
      {"Right", kHidRight, 0, kNone, {0, 77}},
      {"Down", kHidDown, 0, kNone, {0, 80}},
      {"Home", kHidHome, 0, kNone, {0, 71}},
      {"End", kHidEnd, 0, kNone, {0, 79}},
      {"Page Up", kHidPageUp, 0, kNone, {0, 73}},
      {"Page Down", kHidPageDown, 0, kNone, {0, 81}},
      {"Insert", kHidInsert, 0, kNone, {0, 82}},
      {"Delete", kHidDelete, 0, kNone, {0, 83}},
      {"Ctrl+Left", kHidLeft, 0, kCtrl, {0, 115}},
      {"Ctrl+Home", kHidHome, 0, kCtrl, {0, 119}},
      {"Alt+Up", kHidUp, 0, kAlt, {0, 152}},
      {"Ctrl+Pause is the break key", kHidPause, 0, kCtrl, {0, 0}},
      {"keypad 7 with Num Lock", kHidKp9 - 2, 0, {.numLock = true}, {'7', 71}},
      {"keypad 7 without Num Lock", kHidKp9 - 2, 0, kNone, {0, 71}},
      {"keypad Enter", kHidKpEnter, 0, kNone, {13, 28}},
      {"Ctrl+[ is Esc", kHidLeftBracket, U'[', kCtrl, {27, 26}},
      // The layout decides: on AZERTY the key at US 'a' gives q.
      {"AZERTY q", Hid('a'), U'q', kNone, {'q', 16}},
      {"AZERTY Alt+q", Hid('a'), U'q', kAlt, {0, 16}},
      {"unknown layout char keeps the US key", Hid('a'), U'\u00e9', kNone, {'a', 30}},
  };
  for (const Case& c : cases) {
    auto got = TranslatePcKey(c.hid, c.layout, c.mods);
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(got->character, c.expected.character) << c.what;
    EXPECT_EQ(got->scan, c.expected.scan) << c.what;
  }
}

TEST(PcKeys, KeysThePcDoesNotReport) {
  EXPECT_FALSE(TranslatePcKey(kHidPause, 0, kNone));
  EXPECT_FALSE(TranslatePcKey(Hid('a'), U'a', {.ctrl = true, .alt = true}));
  EXPECT_FALSE(TranslatePcKey(225, 0, kShift));  // left Shift alone
  EXPECT_FALSE(TranslatePcKey(kHid1, U'1', kCtrl));
}

}  // namespace
}  // namespace vimba
