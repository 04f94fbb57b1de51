// The keyboard buffer, as the platform fills it.
//
// Display back-ends translate their input into PC key events (a character
// code and a PC scan code) and offer them here, and only when the keyboard
// asks their key source for input: keys reach the buffer one way. The
// keyboard asks at every poll, so all waiting input is taken once a frame;
// the buffer holds 15 keys, as the PC BIOS's did. Typed keys that do not fit
// wait behind it (at most another 15: a flood loses its oldest waiting keys)
// and go over as the program reads, so a q typed after a paste still ends
// the animation. The program reads the buffer through services/keyboard.h.
#pragma once

#include <cstdint>

namespace vimba {

// Where keys come from: the open display.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // Moves all available input into the keyboard buffer (PushKey). With
  // `wait`, blocks until at least one key arrived, the input ended or a
  // signal came. Returns false once no key can ever arrive again.
  virtual bool PumpKeys(bool wait) = 0;
};

// Queues a key: character code and PC scan code. (0, scan) is an extended key;
// (0, 0) is the break key. Returns false (and drops the key) when the buffer
// is full: for a prepared stream of keys, which keeps what does not fit.
bool PushKey(std::uint8_t character, std::uint8_t scan);

// Queues a key a person typed. When the buffer is full, or keys already wait
// for room, it waits behind them and goes over as the program reads the
// buffer; at most 15 keys wait so, and a flood beyond that loses its oldest
// waiting keys, so the last keys typed always get through.
void OfferKey(std::uint8_t character, std::uint8_t scan);

// True when no key waits in the buffer or for room in it.
bool KeyBufferEmpty();

// Queues Esc (character 27, PC scan code 1), the key that a close request
// becomes; when the buffer is full, as soon as it has room.
void PushQuitKey();

// From now on every keyboard poll reads 'q', ahead of any queued key (the
// --frames limit: as if q had been pressed in that frame).
void QuitAtNextPoll();

void SetKeySource(KeySource* source);

// The most keys the keyboard holds for the program: the 15 of its buffer and
// the 15 that may wait for room. The program reads one key a frame, so a key
// typed behind them is read at most this many frames later (and a close
// request one frame after that).
inline constexpr int kKeysHeld = 30;

// Asks the key source, when there is one, for the input that waits, without
// waiting: a wait of the platform's own within a frame (a recording waiting
// for its encoder) keeps the open display answering, its keys and close
// requests reaching the buffer as at the next poll. Acts on no interrupt, so
// it never ends the program. True when a key or a close request now waits for
// the program.
bool ServeKeySource();

// Empties the buffer, the keys waiting for room and the hold-back.
void FlushKeyboard();

// The start state: empty, no source, no quit pending (for tests).
void ResetKeyboard();

}  // namespace vimba
