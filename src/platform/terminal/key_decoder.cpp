#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <string_view>

namespace vimba {

namespace {

constexpr std::uint8_t kEsc = 0x1B;

std::optional<PcKeyEvent> Press(int hid, KeyModifiers mods) {
  return TranslatePcKey(hid, 0, mods);
}

// The US-layout key that types printable ASCII character `c`, and whether
// Shift is held for it.
std::optional<PcKeyEvent> PrintableKey(char c, bool alt) {
  // Pairs of the unshifted and shifted character of each punctuation key.
  static constexpr std::string_view kPunctuation = "1!2@3#4$5%6^7&8*9(0)-_=+[{]}\\|;:'\"`~,<.>/?";
  static constexpr int kPunctuationHid[] = {
      kHid1,           kHid1 + 1,        kHid1 + 2,    kHid1 + 3,      kHid1 + 4,
      kHid1 + 5,       kHid1 + 6,        kHid1 + 7,    kHid1 + 8,      kHid0,
      kHidMinus,       kHidEquals,       kHidLeftBracket, kHidRightBracket, kHidBackslash,
      kHidSemicolon,   kHidApostrophe,   kHidGrave,    kHidComma,      kHidPeriod,
      kHidSlash};
  KeyModifiers mods{.alt = alt};
  if (c >= 'a' && c <= 'z') return TranslatePcKey(kHidA + (c - 'a'), static_cast<char32_t>(c), mods);
  if (c >= 'A' && c <= 'Z') {
    mods.shift = true;
    return TranslatePcKey(kHidA + (c - 'A'), static_cast<char32_t>(c - 'A' + 'a'), mods);
  }
  if (c == ' ') return Press(kHidSpace, mods);
  std::size_t at = kPunctuation.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  mods.shift = (at % 2) == 1;
  return Press(kPunctuationHid[at / 2], mods);
}

// A byte on its own (or after Esc, with Alt): printable ASCII and the
// control characters the keyboard types. Bytes of other characters (UTF-8)
// are no PC key and give nothing.
std::optional<PcKeyEvent> CharacterKey(std::uint8_t b, bool alt) {
  if (b >= 0x20 && b < 0x7F) return PrintableKey(static_cast<char>(b), alt);
  KeyModifiers mods{.alt = alt};
  switch (b) {
    case 0x7F: return Press(kHidBackspace, mods);
    case '\r': return Press(kHidEnter, mods);
    case '\t': return Press(kHidTab, mods);
    default: break;
  }
  if (alt || b >= 0x80) return std::nullopt;  // Ctrl+Alt is no PC key; non-ASCII neither
  mods.ctrl = true;
  if (b >= 0x01 && b <= 0x1A) return TranslatePcKey(kHidA + (b - 1), static_cast<char32_t>('a' + b - 1), mods);
  switch (b) {
    case 0x00: return Press(kHid1 + 1, mods);  // Ctrl+2 (Ctrl+@, Ctrl+Space)
    case 0x1C: return Press(kHidBackslash, mods);
    case 0x1D: return Press(kHidRightBracket, mods);
    case 0x1E: return Press(kHid1 + 5, mods);  // Ctrl+6 (Ctrl+^)
    case 0x1F: return Press(kHidMinus, mods);  // Ctrl+- (Ctrl+_)
    default: return std::nullopt;
  }
}

// The modifier parameter of xterm sequences: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
bool ModifiersFrom(int parameter, KeyModifiers& mods) {
  if (parameter == 0) parameter = 1;
  if (parameter < 1 || parameter > 16) return false;
  int bits = parameter - 1;
  mods.shift = (bits & 1) != 0;
  mods.alt = (bits & (2 | 8)) != 0;
  mods.ctrl = (bits & 4) != 0;
  return true;
}

// The keys of "Esc [ n ~": VT220 editing keys and function keys. 25-34 are
// Shift+F3..F10 on the Linux console and rxvt.
int TildeKey(int number, KeyModifiers& mods) {
  switch (number) {
    case 1: case 7: return kHidHome;
    case 2: return kHidInsert;
    case 3: return kHidDelete;
    case 4: case 8: return kHidEnd;
    case 5: return kHidPageUp;
    case 6: return kHidPageDown;
    case 11: case 12: case 13: case 14: case 15: return kHidF1 + (number - 11);
    case 17: case 18: case 19: case 20: case 21: return kHidF1 + 5 + (number - 17);
    case 23: return kHidF11;
    case 24: return kHidF12;
    case 25: case 26: mods.shift = true; return kHidF1 + 2 + (number - 25);
    case 28: case 29: mods.shift = true; return kHidF1 + 4 + (number - 28);
    case 31: case 32: case 33: case 34: mods.shift = true; return kHidF1 + 6 + (number - 31);
    default: return 0;
  }
}

// The keys named by the final letter of "Esc [ 1 ; m X" and "Esc O X".
int LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return kHidUp;
    case 'B': return kHidDown;
    case 'C': return kHidRight;
    case 'D': return kHidLeft;
    case 'H': return kHidHome;
    case 'F': return kHidEnd;
    case 'P': case 'Q': case 'R': case 'S': return kHidF1 + (final - 'P');
    default: return 0;
  }
}

// rxvt's lower-case arrows: "Esc [ a" is Shift+Up, "Esc O a" Ctrl+Up.
int RxvtArrow(std::uint8_t final) { return LetterKey(static_cast<std::uint8_t>(final - 'a' + 'A')); }

}  // namespace

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, std::vector<PcKeyEvent>& keys) {
  for (std::uint8_t b : bytes) {
    switch (state_) {
      case State::Ground: Ground(b, keys); break;
      case State::Escape: Escape(b, keys); break;
      case State::Csi: Csi(b, keys); break;
      case State::CsiLinux: CsiLinux(b, keys); break;
      case State::Ss3: Ss3(b, keys); break;
    }
  }
}

void KeyDecoder::Expire(std::vector<PcKeyEvent>& keys) {
  State was = state_;
  state_ = State::Ground;
  if (was == State::Escape) {
    Emit(Press(kHidEscape, KeyModifiers{.alt = alt_}), keys);
  } else if ((was == State::Csi || was == State::Ss3) && empty_ && !alt_) {
    Emit(CharacterKey(was == State::Csi ? '[' : 'O', true), keys);
  }
  alt_ = false;
}

void KeyDecoder::Emit(std::optional<PcKeyEvent> key, std::vector<PcKeyEvent>& keys) {
  if (key) keys.push_back(*key);
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  private_ = intermediate_ = false;
  empty_ = true;
  count_ = 0;
  parameters_.fill(0);
}

void KeyDecoder::Ground(std::uint8_t b, std::vector<PcKeyEvent>& keys) {
  if (b == kEsc) {
    state_ = State::Escape;
    alt_ = false;
    return;
  }
  Emit(CharacterKey(b, false), keys);
}

void KeyDecoder::Escape(std::uint8_t b, std::vector<PcKeyEvent>& keys) {
  if (b == '[' || b == 'O') {
    StartSequence(b == '[' ? State::Csi : State::Ss3);  // alt_ stays: "Esc Esc [" is Alt
    return;
  }
  if (b == kEsc) {
    if (!alt_) {
      alt_ = true;  // Esc Esc: Alt+Esc, or Alt before a sequence
      return;
    }
    Emit(Press(kHidEscape, KeyModifiers{.alt = true}), keys);
    alt_ = false;  // the third Esc starts afresh
    return;
  }
  state_ = State::Ground;
  if (alt_) {
    Emit(Press(kHidEscape, KeyModifiers{.alt = true}), keys);
    alt_ = false;
    Ground(b, keys);
    return;
  }
  Emit(CharacterKey(b, true), keys);
}

void KeyDecoder::Parameter(std::uint8_t b) {
  empty_ = false;
  if (b >= '0' && b <= '9') {
    if (count_ == 0) count_ = 1;
    if (count_ <= kMaxParameters) {
      int& p = parameters_[static_cast<std::size_t>(count_ - 1)];
      p = std::min(p * 10 + (b - '0'), 100000);
    }
  } else if (b == ';' || b == ':') {
    if (count_ == 0) count_ = 1;
    if (count_ <= kMaxParameters) ++count_;
  } else {
    private_ = true;  // '<', '=', '>', '?': mouse reports, replies to queries
  }
}

void KeyDecoder::Csi(std::uint8_t b, std::vector<PcKeyEvent>& keys) {
  if (b == kEsc) {  // a sequence cut short: dropped, the Esc starts a new one
    state_ = State::Escape;
    alt_ = false;
    return;
  }
  if (b < 0x20 || b >= 0x7F) return;  // stray bytes inside a sequence are ignored
  if (b == '[' && empty_) {
    state_ = State::CsiLinux;
    return;
  }
  if (b >= 0x30 && b <= 0x3F) {
    Parameter(b);
    return;
  }
  if (b < 0x30 && !(b == '$' && count_ == 1 && !intermediate_)) {
    intermediate_ = true;
    empty_ = false;
    return;
  }
  // A final byte ('$' too, rxvt's Shift form of "Esc [ n $").
  state_ = State::Ground;
  bool alt = alt_;
  alt_ = false;
  if (private_ || intermediate_ || count_ > 2) return;
  KeyModifiers mods;
  if (!ModifiersFrom(count_ == 2 ? parameters_[1] : 1, mods)) return;
  mods.alt = mods.alt || alt;
  int first = parameters_[0];
  int hid = 0;
  if (b == '~' || b == '^' || b == '@' || b == '$') {
    if (b != '~' && count_ != 1) return;
    hid = TildeKey(first, mods);
    mods.ctrl = mods.ctrl || b == '^' || b == '@';
    mods.shift = mods.shift || b == '@' || b == '$';
  } else if (first > 1) {
    return;
  } else if (b >= 'a' && b <= 'd') {
    if (count_ != 0) return;
    hid = RxvtArrow(b);
    mods.shift = true;
  } else if (b == 'Z') {
    if (count_ != 0) return;
    hid = kHidTab;
    mods.shift = true;
  } else {
    hid = LetterKey(b);
  }
  if (hid != 0) Emit(Press(hid, mods), keys);
}

void KeyDecoder::CsiLinux(std::uint8_t b, std::vector<PcKeyEvent>& keys) {
  if (b == kEsc) {
    state_ = State::Escape;
    alt_ = false;
    return;
  }
  state_ = State::Ground;
  bool alt = alt_;
  alt_ = false;
  if (b >= 'A' && b <= 'E') Emit(Press(kHidF1 + (b - 'A'), KeyModifiers{.alt = alt}), keys);
}

void KeyDecoder::Ss3(std::uint8_t b, std::vector<PcKeyEvent>& keys) {
  if (b == kEsc) {
    state_ = State::Escape;
    alt_ = false;
    return;
  }
  if (b < 0x20 || b >= 0x7F) return;
  if (b >= 0x30 && b <= 0x3F) {
    Parameter(b);
    return;
  }
  if (b < 0x30) {
    intermediate_ = true;
    empty_ = false;
    return;
  }
  state_ = State::Ground;
  bool alt = alt_;
  alt_ = false;
  if (private_ || intermediate_ || count_ > 2) return;
  // "Esc O 5 P" (older xterm) and "Esc O 1 ; 5 P" both carry the modifier.
  KeyModifiers mods;
  if (!ModifiersFrom(count_ == 2 ? parameters_[1] : parameters_[0], mods)) return;
  if (count_ == 2 && parameters_[0] > 1) return;
  mods.alt = mods.alt || alt;
  int hid = 0;
  if (b >= 'a' && b <= 'd') {
    if (count_ != 0) return;
    hid = RxvtArrow(b);
    mods.ctrl = true;
  } else if (b == 'M') {
    hid = kHidKpEnter;
  } else {
    hid = LetterKey(b);
  }
  if (hid != 0) Emit(Press(hid, mods), keys);
}

}  // namespace vimba
