// Keyboard: the PC keyboard buffer as the program sees it.
//
// Display back-ends translate their input into PC key events (a character
// code and a scan code) and push them here. The program polls with
// KeyWaiting and reads with NextKey. An extended key (character code 0)
// gives 0 and holds its scan code back for the next NextKey.
#pragma once

#include <cstdint>

namespace vimba {

// Where keys come from: the open display, or standard input when headless.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Moves available input into the keyboard buffer. With `wait`, blocks until
  // at least one key arrived, the input ended or a signal came. Returns false
  // once no key can ever arrive again.
  virtual bool PumpKeys(bool wait) = 0;
  // True when a termination request (SIGTERM) should end the animation like
  // a quit key, as closing a window does; false to end the program by the
  // signal. A source that says true turns the request into a key itself.
  virtual bool QuitsOnTermination() const { return false; }
};

// True when a held-back scan code waits or a key is ready. Never waits and
// consumes nothing.
bool KeyWaiting();

// One character, never echoed; waits when no key is ready. The break key
// gives 3. Runs the break handling afterwards.
std::uint8_t NextKey();

// --- for the platform -------------------------------------------------------

// Queues a key: character code and PC scan code. (0, scan) is an extended key;
// (0, 0) is the break key. Returns false (and drops the key) when the buffer
// is full.
bool PushKey(std::uint8_t character, std::uint8_t scan);

void SetKeySource(KeySource* source);

// After `frames` frames have been shown, the next keyboard poll reads 'q'
// (the --frames option). 0 means no limit.
void SetFrameLimit(std::uint64_t frames);

// Empties the buffer and the hold-back.
void FlushKeyboard();

// Lower-case q, the key that ends the animation; Esc does too.
inline constexpr std::uint8_t kKeyQuit = 'q';
inline constexpr std::uint8_t kKeyEscape = 27;

}  // namespace vimba
