#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

SDL_Keysym Key(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  return SDL_Keysym{code, sym, mod, 0};
}

TEST(WindowKeys, KeyEventsBecomeWhatThePcKeyboardReports) {
  using K = WindowKeyKind;
  struct Case {
    const char* what;
    SDL_Keysym keysym;
    bool repeat;
    WindowKey expected;
  };
  const Case cases[] = {
      {"q", Key(SDL_SCANCODE_Q, SDLK_q), false, {K::ProgramKey, {'q', 16}}},
      {"q on AZERTY (the US a key)", Key(SDL_SCANCODE_A, SDLK_q), false, {K::ProgramKey, {'q', 16}}},
      {"Shift+q", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_LSHIFT), false, {K::ProgramKey, {'Q', 16}}},
      {"Caps Lock q", Key(SDL_SCANCODE_Q, SDLK_q, KMOD_CAPS), false, {K::ProgramKey, {'Q', 16}}},
      {"right Ctrl+a", Key(SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL), false, {K::ProgramKey, {1, 30}}},
      {"Esc", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), false, {K::ProgramKey, {27, 1}}},
      {"Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN), false, {K::ProgramKey, {13, 28}}},
      {"Ctrl+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), false, {K::ProgramKey, {10, 28}}},
      {"F1", Key(SDL_SCANCODE_F1, SDLK_F1), false, {K::ProgramKey, {0, 59}}},
      {"Alt+F10", Key(SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT), false, {K::ProgramKey, {0, 113}}},
      {"Alt+x", Key(SDL_SCANCODE_X, SDLK_x, KMOD_RALT), false, {K::ProgramKey, {0, 45}}},
      {"Num Lock keypad 8", Key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), false, {K::ProgramKey, {'8', 72}}},
      {"keypad 8 is Up", Key(SDL_SCANCODE_KP_8, SDLK_KP_8), false, {K::ProgramKey, {0, 72}}},
      {"typematic repeat types again", Key(SDL_SCANCODE_A, SDLK_a), true, {K::ProgramKey, {'a', 30}}},
      {"Ctrl+Pause is the break key", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), false, {K::Break, {0, 0}}},
      {"Pause holds", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE), false, {K::Pause, {}}},
      {"Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), false, {K::ToggleFullscreen, {}}},
      {"Alt+keypad Enter", Key(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT), false, {K::ToggleFullscreen, {}}},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), false, {K::ToggleFullscreen, {}}},
      {"Shift+F11", Key(SDL_SCANCODE_F11, SDLK_F11, KMOD_LSHIFT), false, {K::ToggleFullscreen, {}}},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), false, {K::Screenshot, {}}},
      {"window keys never repeat", Key(SDL_SCANCODE_F11, SDLK_F11), true, {K::Ignore, {}}},
      {"nor does the break key", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), true, {K::Ignore, {}}},
      {"a lone Shift", Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), false, {K::Ignore, {}}},
      {"Ctrl+Alt+Delete", Key(SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LCTRL | KMOD_LALT), false, {K::Ignore, {}}},
      {"a key the PC lacks", Key(SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP), false, {K::Ignore, {}}},
  };
  for (const Case& c : cases) {
    WindowKey got = ClassifyWindowKey(c.keysym, c.repeat);
    EXPECT_EQ(got.kind, c.expected.kind) << c.what;
    if (got.kind == K::ProgramKey || got.kind == K::Break) {
      EXPECT_EQ(got.key, c.expected.key) << c.what;
    }
  }
}

// The text screen at the end waits for a person's key: not for the
// window's fullscreen keys, which still toggle, nor for the desktop's.
TEST(WindowKeys, TheTextScreenEndsOnAPersonsKeyOnly) {
  using T = TextScreenKey;
  struct Case {
    const char* what;
    SDL_Keysym keysym;
    bool repeat;
    TextScreenKey expected;
  };
  const Case cases[] = {
      {"space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE), false, T::Ends},
      {"q", Key(SDL_SCANCODE_Q, SDLK_q), false, T::Ends},
      {"Alt+x", Key(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), false, T::Ends},
      {"Alt+F4, should the window manager not close the window", Key(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT), false,
       T::Ends},
      {"F12", Key(SDL_SCANCODE_F12, SDLK_F12), false, T::Ends},
      {"Pause", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE), false, T::Ends},
      {"F11", Key(SDL_SCANCODE_F11, SDLK_F11), false, T::ToggleFullscreen},
      {"Alt+Enter", Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT), false, T::ToggleFullscreen},
      {"Ctrl+Pause", Key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL), false, T::Break},
      {"a held key's repeat", Key(SDL_SCANCODE_A, SDLK_a), true, T::Nothing},
      {"F11 held", Key(SDL_SCANCODE_F11, SDLK_F11), true, T::Nothing},
      {"a lone Alt", Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), false, T::Nothing},
      {"a lone Ctrl", Key(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), false, T::Nothing},
      {"a lone Super", Key(SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI), false, T::Nothing},
      {"Caps Lock", Key(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS), false, T::Nothing},
      {"Alt+Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT), false, T::Nothing},
      {"Alt+Shift+Tab", Key(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LALT | KMOD_LSHIFT), false, T::Nothing},
      {"Alt+Esc", Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_LALT), false, T::Nothing},
      {"Alt+Space", Key(SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT), false, T::Nothing},
      {"Super+d", Key(SDL_SCANCODE_D, SDLK_d, KMOD_RGUI), false, T::Nothing},
      {"Ctrl+Alt+Right", Key(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LCTRL | KMOD_LALT), false, T::Nothing},
      {"a volume key", Key(SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP), false, T::Nothing},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyTextScreenKey(c.keysym, c.repeat), c.expected) << c.what;
}

}  // namespace
}  // namespace vimba
