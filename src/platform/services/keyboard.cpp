#include "platform/services/keyboard.h"

#include <unistd.h>

#include <array>
#include <deque>
#include <optional>

#include "platform/process/interrupts.h"
#include "platform/services/key_buffer.h"

namespace vimba {

namespace {

struct KeyEvent {
  std::uint8_t character;
  std::uint8_t scan;
};

// Room for 15 key events, as the PC BIOS's buffer had (16 slots, one kept
// free); a full buffer drops further keys, as the PC's did with a beep.
constexpr std::size_t kBufferSize = 16;
std::array<KeyEvent, kBufferSize> buffer{};
std::size_t head = 0, tail = 0;
std::optional<std::uint8_t> holdBack;
KeySource* keySource = nullptr;
bool quitAtPoll = false;   // the --frames limit was reached
bool quitPending = false;  // a close request waits for room in the buffer

// Keys a person typed while the buffer was full: they wait here, oldest
// first, and go over as the program reads the buffer. At most as many wait
// as the buffer holds; a flood beyond that loses its oldest waiting keys, so
// the last keys typed always get through.
constexpr std::size_t kBacklogSize = kBufferSize - 1;
static_assert(kBufferSize - 1 + kBacklogSize == kKeysHeld);
std::deque<KeyEvent> backlog;

// The PC's Esc key: character 27, scan code 1.
constexpr KeyEvent kEscKey{27, 1};

bool BufferEmpty() { return head == tail; }

void DeliverPendingQuit() {
  if (quitPending && PushKey(kEscKey.character, kEscKey.scan)) quitPending = false;
}

// A close request ends the animation: it goes ahead of the typed keys that
// wait for room.
void DeliverWaitingKeys() {
  DeliverPendingQuit();
  while (!backlog.empty() && PushKey(backlog.front().character, backlog.front().scan)) {
    backlog.pop_front();
  }
}

// The break handling and termination requests, and the keys that wait for
// room.
void ActOnRequests() {
  ActOnInterrupts();
  DeliverWaitingKeys();
}

}  // namespace

bool PushKey(std::uint8_t character, std::uint8_t scan) {
  std::size_t next = (tail + 1) % kBufferSize;
  if (next == head) return false;
  buffer[tail] = {character, scan};
  tail = next;
  return true;
}

void OfferKey(std::uint8_t character, std::uint8_t scan) {
  DeliverWaitingKeys();
  if (backlog.empty() && !quitPending && PushKey(character, scan)) return;
  if (backlog.size() == kBacklogSize) backlog.pop_front();
  backlog.push_back({character, scan});
}

void PushQuitKey() {
  quitPending = true;
  DeliverPendingQuit();
}

void QuitAtNextPoll() { quitAtPoll = true; }

void SetKeySource(KeySource* source) { keySource = source; }

void FlushKeyboard() {
  head = tail = 0;
  holdBack.reset();
  backlog.clear();
}

void ResetKeyboard() {
  FlushKeyboard();
  keySource = nullptr;
  quitAtPoll = false;
  quitPending = false;
}

bool KeyBufferEmpty() { return BufferEmpty() && backlog.empty(); }

bool ServeKeySource() {
  if (keySource) keySource->PumpKeys(false);
  DeliverWaitingKeys();
  return !KeyBufferEmpty() || quitPending || holdBack || quitAtPoll;
}

bool KeyWaiting() {
  ActOnRequests();
  if (holdBack || quitAtPoll) return true;
  // Every poll (once a frame) takes all the input that waits, so typing
  // never lags behind: what does not fit is dropped, as on the PC.
  if (keySource) {
    keySource->PumpKeys(false);
    ActOnRequests();
  }
  return !BufferEmpty() || BreakRaised();
}

std::uint8_t NextKey() {
  std::uint8_t key;
  if (holdBack) {
    key = *holdBack;
    holdBack.reset();
  } else if (quitAtPoll) {
    key = kKeyQuit;
  } else {
    bool more = true;
    while (BufferEmpty() && !BreakRaised()) {
      ActOnRequests();
      if (!BufferEmpty()) break;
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
  ActOnRequests();
  return key;
}

}  // namespace vimba
