#include "platform/record/peer_wait.h"

#include <chrono>

#include "platform/process/clock.h"
#include "platform/process/interrupts.h"
#include "platform/services/key_buffer.h"

namespace vimba {

namespace {

constexpr std::int64_t kGraceNs = 5'000'000'000;
// One round of a wait: the display is served this often.
constexpr std::chrono::milliseconds kRound{10};

}  // namespace

bool Grace::Left() {
  if (!ExitIsUrgent()) return true;
  const std::int64_t now = NowNs();
  if (endNs_ == 0) endNs_ = now + kGraceNs;
  return now < endNs_;
}

WaitEnd WaitForRoom(PeerQueue queue) {
  for (;;) {
    queue.round();
    if (queue.failed()) return WaitEnd::Failed;
    if (queue.waiting() < queue.room.Frames()) return WaitEnd::Room;
    if (queue.room.Stalled(NowNs())) return WaitEnd::Stalled;
    // The display is served unlocked: it may take long (Pause holds there),
    // and the peer goes on meanwhile.
    queue.lock.unlock();
    const bool keys = ServeKeySource();
    const bool interrupt = InterruptPending();
    queue.lock.lock();
    // The peer may have taken a frame meanwhile.
    if (queue.waiting() < queue.room.Frames()) return WaitEnd::Room;
    // The program goes on to read the key (or act on the interrupt: that
    // ends the animation or the program) at its next poll; within the
    // room's most, which bounds the frames a flood of keys lets in. Beyond
    // it the frame waits for the peer to take one, or for the stall.
    if ((keys || interrupt) && queue.waiting() < queue.room.MostFrames()) return WaitEnd::GoOn;
    queue.changed.wait_for(queue.lock, kRound);
  }
}

WaitEnd WaitForPeer(PeerQueue queue, Grace& grace) {
  for (;;) {
    queue.round();
    if (queue.failed()) return WaitEnd::Failed;
    if (queue.waiting() == 0) return WaitEnd::Done;
    if (queue.room.Stalled(NowNs())) return WaitEnd::Stalled;
    if (!grace.Left()) return WaitEnd::Late;
    queue.changed.wait_for(queue.lock, kRound);
  }
}

}  // namespace vimba
