#include "platform/window/window_keys.h"

namespace vimba {

namespace {

KeyModifiers Modifiers(Uint16 mod) {
  return KeyModifiers{.shift = (mod & KMOD_SHIFT) != 0,
                      .ctrl = (mod & KMOD_CTRL) != 0,
                      .alt = (mod & KMOD_ALT) != 0,
                      .capsLock = (mod & KMOD_CAPS) != 0,
                      .numLock = (mod & KMOD_NUM) != 0};
}

// The character the layout puts on the key, when it is printable ASCII: SDL
// names character keys by their unshifted character in the user's layout.
char32_t LayoutChar(SDL_Keycode sym) {
  return (sym > 0x20 && sym < 0x7F) ? static_cast<char32_t>(sym) : 0;
}

bool IsEnter(SDL_Scancode code) {
  return code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
}

}  // namespace

WindowKey ClassifyWindowKey(const SDL_Keysym& keysym, bool repeat) {
  KeyModifiers mods = Modifiers(keysym.mod);
  bool window = false;
  WindowKeyKind action = WindowKeyKind::Ignore;
  if (keysym.scancode == SDL_SCANCODE_F11 || (IsEnter(keysym.scancode) && mods.alt && !mods.ctrl)) {
    window = true;
    action = WindowKeyKind::ToggleFullscreen;
  } else if (keysym.scancode == SDL_SCANCODE_F12) {
    window = true;
    action = WindowKeyKind::Screenshot;
  } else if (keysym.scancode == SDL_SCANCODE_PAUSE && !mods.ctrl) {
    window = true;
    action = WindowKeyKind::Pause;
  }
  if (window) return {repeat ? WindowKeyKind::Ignore : action, {}};

  std::optional<PcKeyEvent> pc = TranslatePcKey(keysym.scancode, LayoutChar(keysym.sym), mods);
  if (!pc) return {};
  if (*pc == kBreakKey) return {repeat ? WindowKeyKind::Ignore : WindowKeyKind::Break, *pc};
  return {WindowKeyKind::ProgramKey, *pc};
}

namespace {

// Keys window managers keep for themselves, should one reach the window.
bool IsDesktopKey(const SDL_Keysym& keysym) {
  if ((keysym.mod & KMOD_GUI) != 0) return true;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  return alt && (keysym.scancode == SDL_SCANCODE_TAB || keysym.scancode == SDL_SCANCODE_ESCAPE ||
                 keysym.scancode == SDL_SCANCODE_SPACE);
}

}  // namespace

TextScreenKey ClassifyTextScreenKey(const SDL_Keysym& keysym, bool repeat) {
  if (repeat || IsDesktopKey(keysym)) return TextScreenKey::Nothing;
  switch (ClassifyWindowKey(keysym, false).kind) {
    case WindowKeyKind::Ignore:
      return TextScreenKey::Nothing;
    case WindowKeyKind::Break:
      return TextScreenKey::Break;
    case WindowKeyKind::ToggleFullscreen:
      return TextScreenKey::ToggleFullscreen;
    case WindowKeyKind::ProgramKey:
    case WindowKeyKind::Pause:
    case WindowKeyKind::Screenshot:
      return TextScreenKey::Ends;
  }
  return TextScreenKey::Nothing;
}

}  // namespace vimba
