// Keyboard: the PC keyboard buffer as the program sees it.
//
// The platform fills the buffer (services/key_buffer.h). The program polls
// with KeyWaiting and reads with NextKey. An extended key (character code 0)
// gives 0 and holds its scan code back for the next NextKey.
#pragma once

#include <cstdint>

namespace vimba {

// True when a held-back scan code waits or a key is ready. Never waits and
// consumes nothing.
bool KeyWaiting();

// One character, never echoed; waits when no key is ready. The break key
// gives 3. Runs the break handling afterwards.
std::uint8_t NextKey();

// Lower-case q, the key that ends the animation; Esc does too.
inline constexpr std::uint8_t kKeyQuit = 'q';
inline constexpr std::uint8_t kKeyEscape = 27;

}  // namespace vimba
