#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

TEST(BrowserKeys, CodesNameTheirHidUsages) {
  const std::pair<const char*, int> cases[] = {
      {"KeyA", 4},         {"KeyQ", 20},      {"KeyZ", 29},    {"Digit1", 30},
      {"Digit9", 38},      {"Digit0", 39},    {"Enter", 40},   {"Escape", 41},
      {"Space", 44},       {"Backquote", 53}, {"F1", 58},      {"F10", 67},
      {"F11", 68},         {"F12", 69},       {"Pause", 72},   {"ArrowUp", 82},
      {"Numpad1", 89},     {"Numpad9", 97},   {"Numpad0", 98}, {"IntlBackslash", 100},
      {"ShiftLeft", 0},    {"AltLeft", 0},    {"F13", 0},      {"F0", 0},
      {"Key", 0},          {"KeyAA", 0},      {"Keya", 0},     {"Digit", 0},
      {"Unidentified", 0}, {"", 0},
  };
  for (auto [code, hid] : cases) EXPECT_EQ(HidUsageOfCode(code), hid) << code;
}

TEST(BrowserKeys, KeyPressesBecomePcKeys) {
  struct Case {
    const char* code;
    const char* key;
    KeyModifiers mods;
    std::optional<PcKeyEvent> pc;
  };
  const KeyModifiers none{};
  const Case cases[] = {
      {"KeyQ", "q", none, PcKeyEvent{'q', 16}},
      {"KeyQ", "Q", {.shift = true}, PcKeyEvent{'Q', 16}},
      {"KeyQ", "Q", {.capsLock = true}, PcKeyEvent{'Q', 16}},
      {"KeyQ", "q", {.shift = true, .capsLock = true}, PcKeyEvent{'q', 16}},
      {"KeyQ", "Q", none, PcKeyEvent{'Q', 16}},  // the browser's case wins: not a quit key
      {"KeyA", "q", none, PcKeyEvent{'q', 16}},  // AZERTY: the layout's q ends the animation
      {"KeyQ", "q", {.ctrl = true}, PcKeyEvent{17, 16}},
      {"Escape", "Escape", none, PcKeyEvent{27, 1}},
      {"F10", "F10", {.alt = true}, PcKeyEvent{0, 113}},
      {"F1", "F1", none, PcKeyEvent{0, 59}},
      {"ArrowUp", "ArrowUp", none, PcKeyEvent{0, 72}},
      {"Digit1", "!", {.shift = true}, PcKeyEvent{'!', 2}},
      {"Digit7",
       "/",
       {.shift = true},
       PcKeyEvent{'&', 8}},  // a shifted key leaves the US layout to decide
      {"Numpad7", "7", {.numLock = true}, PcKeyEvent{'7', 71}},
      {"Pause", "Pause", {.ctrl = true}, kBreakKey},
      {"Pause", "Pause", none, std::nullopt},
      {"ShiftLeft", "Shift", {.shift = true}, std::nullopt},
      {"KeyQ", "q", {.ctrl = true, .alt = true}, std::nullopt},
      {"MediaPlayPause", "MediaPlayPause", none, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateBrowserKey(c.code, c.key, c.mods), c.pc) << c.code << ' ' << c.key;
  }
}

TEST(BrowserKeys, LayoutCharacterIsTheUnshiftedOne) {
  EXPECT_EQ(LayoutCharOfKey("Q", true), U'q');
  EXPECT_EQ(LayoutCharOfKey("-", false), U'-');
  EXPECT_EQ(LayoutCharOfKey("_", true), 0u);
  EXPECT_EQ(LayoutCharOfKey("Enter", false), 0u);
  EXPECT_EQ(LayoutCharOfKey(" ", false), 0u);
  EXPECT_EQ(LayoutCharOfKey("\xc3\xa9", false), 0u);  // é, beyond ASCII
}

}  // namespace
}  // namespace vimba
