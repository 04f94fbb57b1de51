// What a key press in the window means: a PC key for the program, the break
// key, or one of the keys the window keeps for itself.
#pragma once

#include <SDL_keyboard.h>

#include "platform/keys/pc_keys.h"

namespace vimba {

enum class WindowKeyKind {
  Ignore,            // nothing the PC keyboard would report
  ProgramKey,        // `key` goes into the keyboard buffer
  Break,             // Ctrl+Pause (Ctrl+Break)
  Pause,             // Pause alone: the PC holds everything until the next key
  ToggleFullscreen,  // Alt+Enter, F11
  Screenshot,        // F12
};

struct WindowKey {
  WindowKeyKind kind = WindowKeyKind::Ignore;
  PcKeyEvent key{};
};

// Translates one key-down event. `repeat` is true for the keyboard's own
// auto-repeat: it types again into the keyboard buffer, as the PC's typematic
// repeat does, but never repeats a window action.
WindowKey ClassifyWindowKey(const SDL_Keysym& keysym, bool repeat);

// What a key press does to the text screen the window holds at the end
// (window/text_mode_window.h), which waits for any key.
enum class TextScreenKey {
  Nothing,           // no answer: a repeat, or a key that is the desktop's
  Ends,              // a person's "any key"
  Break,             // Ctrl+Pause: the break key's own ending
  ToggleFullscreen,  // Alt+Enter, F11: the window's, as in the animation
};

// Any key the PC keyboard reports ends the text screen, and so do F12 and
// Pause; not the desktop's keys: a modifier alone (the one a window gets
// when the focus comes to it while it is held), Alt+Tab and Alt+Esc (which
// switch windows), Alt+Space (the window menu), or any key with Super held.
TextScreenKey ClassifyTextScreenKey(const SDL_Keysym& keysym, bool repeat);

}  // namespace vimba
