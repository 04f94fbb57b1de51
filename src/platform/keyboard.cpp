#include "platform/keyboard.h"

#include <unistd.h>

#include <array>
#include <optional>

#include "platform/break_key.h"
#include "platform/frames.h"
#include "platform/signals.h"

namespace vimba {

namespace {

struct KeyEvent {
  std::uint8_t character;
  std::uint8_t scan;
};

// Room for 255 key events; a full buffer drops further keys, as the PC's does.
constexpr std::size_t kBufferSize = 256;
std::array<KeyEvent, kBufferSize> buffer{};
std::size_t head = 0, tail = 0;
std::optional<std::uint8_t> holdBack;
KeySource* keySource = nullptr;
std::uint64_t frameLimit = 0;

bool BufferEmpty() { return head == tail; }

bool FrameLimitReached() { return frameLimit != 0 && FramesShown() >= frameLimit; }

}  // namespace

bool PushKey(std::uint8_t character, std::uint8_t scan) {
  std::size_t next = (tail + 1) % kBufferSize;
  if (next == head) return false;
  buffer[tail] = {character, scan};
  tail = next;
  return true;
}

void SetKeySource(KeySource* source) { keySource = source; }
void SetFrameLimit(std::uint64_t frames) { frameLimit = frames; }

void FlushKeyboard() {
  head = tail = 0;
  holdBack.reset();
}

namespace {

// A termination request ends the program here unless the key source turns it
// into a quit key.
void CheckTermination() {
  if (PendingTerminationSignal() && !(keySource && keySource->QuitsOnTermination())) {
    ActOnTerminationSignal();
  }
}

}  // namespace

bool KeyWaiting() {
  CheckTermination();
  if (holdBack || FrameLimitReached() || BreakRaised()) return true;
  if (BufferEmpty() && keySource) keySource->PumpKeys(false);
  return !BufferEmpty() || BreakRaised();
}

std::uint8_t NextKey() {
  std::uint8_t key;
  if (holdBack) {
    key = *holdBack;
    holdBack.reset();
  } else if (FrameLimitReached()) {
    key = kKeyQuit;
  } else {
    bool more = true;
    while (BufferEmpty() && !BreakRaised()) {
      CheckTermination();
      if (more && keySource) {
        more = keySource->PumpKeys(true);
      } else {
        pause();  // no key can come but the break key
      }
    }
    if (BufferEmpty()) {
      key = 3;  // the break key itself
    } else {
      KeyEvent event = buffer[head];
      head = (head + 1) % kBufferSize;
      if (event.character == 0 && event.scan == 0) {
        key = 3;
      } else if (event.character == 0) {
        holdBack = event.scan;
        key = 0;
      } else {
        key = event.character;
      }
    }
  }
  ActOnBreak();
  CheckTermination();
  return key;
}

}  // namespace vimba
