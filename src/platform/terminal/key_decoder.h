// Terminal key decoder: the bytes a terminal sends for key presses, turned
// into PC keyboard events (character code and scan code).
//
// Ordinary characters give themselves; the escape sequences of cursor keys,
// Home, End, Insert, Delete, Page Up/Down and F1-F12 (xterm, VT220, Linux
// console and rxvt forms, with their Shift, Ctrl and Alt variants) give the
// extended key of the PC keyboard; Esc followed by a character is that
// character with Alt. A sequence may arrive split over several reads: the
// decoder keeps its state between them. Malformed and unknown sequences are
// dropped whole, so none of their bytes is read as a key of its own.
//
// A lone Esc cannot be told from the start of a sequence until no further
// byte comes: the caller waits a short delay and then calls Expire.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/keys/pc_keys.h"

namespace vimba {

class KeyDecoder {
 public:
  // Decodes `bytes`, appending the keys they complete to `keys`.
  void Feed(std::span<const std::uint8_t> bytes, std::vector<PcKeyEvent>& keys);

  // True while the bytes seen so far end inside a sequence (a lone Esc among
  // them): the next byte decides what they mean.
  bool Pending() const { return state_ != State::Ground; }

  // No further byte came within the delay: an Esc on its own is the Esc key,
  // Esc Esc is Alt+Esc, Esc '[' and Esc 'O' are Alt+[ and Alt+O; any other
  // unfinished sequence is dropped.
  void Expire(std::vector<PcKeyEvent>& keys);

 private:
  enum class State { Ground, Escape, Csi, CsiLinux, Ss3 };

  void Ground(std::uint8_t b, std::vector<PcKeyEvent>& keys);
  void Escape(std::uint8_t b, std::vector<PcKeyEvent>& keys);
  void Csi(std::uint8_t b, std::vector<PcKeyEvent>& keys);
  void CsiLinux(std::uint8_t b, std::vector<PcKeyEvent>& keys);
  void Ss3(std::uint8_t b, std::vector<PcKeyEvent>& keys);
  void StartSequence(State state);
  void Parameter(std::uint8_t b);
  void Emit(std::optional<PcKeyEvent> key, std::vector<PcKeyEvent>& keys);

  static constexpr int kMaxParameters = 4;
  State state_ = State::Ground;
  bool alt_ = false;      // an Esc came before the sequence (Alt held)
  bool private_ = false;  // a private-parameter sequence ('<', '=', '>', '?'): never a key
  bool intermediate_ = false;  // an intermediate byte (0x20-0x2F) came
  bool empty_ = true;          // no byte after the introducer yet
  int count_ = 0;              // parameters seen so far, 1 after the first digit
  std::array<int, kMaxParameters> parameters_{};
};

}  // namespace vimba
