// How the program waits for a recording's peer (the video encoder, the
// GIF's writers): never deaf to the open display or to a signal, never
// without end.
//
// A frame that finds the room full (record/frame_room.h) waits in short
// rounds; between them the open display is served (services/key_buffer.h,
// ServeKeySource), so its keys, its close button and Pause work, and the
// frame goes on into the queue when a key, a close request or an interrupt
// waits for the program (within the room's most): the program reads it at
// its next poll. What the program computes never depends on the wait; only
// the wall time does.
//
// The caller holds `lock`, which guards its queue and its FrameRoom, on entry
// and on return; the waits release it while they sleep on `changed` and
// while the display is served. `waiting` counts the frames given and not yet
// taken, `failed` says the peer is gone, `round` runs with the lock held
// after each round (the encoder's words are read).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/record/frame_room.h"

namespace vimba {

struct PeerQueue {
  std::unique_lock<std::mutex>& lock;
  std::condition_variable& changed;
  FrameRoom& room;
  std::function<std::size_t()> waiting;
  std::function<bool()> failed;
  std::function<void()> round = [] {};
};

enum class WaitEnd {
  Room,     // the frame fits
  GoOn,     // the program must go on: a key, a close request or an interrupt waits
  Done,     // (WaitForPeer) every frame was taken
  Failed,   // the peer is gone
  Stalled,  // the peer took nothing for 3 s
  Late,     // (WaitForPeer) the program must end and the grace period is over
};

// Once the program must end at once (process/interrupts.h, ExitIsUrgent), a
// peer gets 5 s more to finish; until then, all the time it needs.
class Grace {
 public:
  // True while the peer may still be waited for.
  bool Left();

 private:
  std::int64_t endNs_ = 0;
};

// Waits until one more frame fits, serving the display meanwhile.
WaitEnd WaitForRoom(PeerQueue queue);

// Waits until every frame given is taken (the display is closed by then:
// nothing is served), the peer failed or stalled, or `grace` is over.
WaitEnd WaitForPeer(PeerQueue queue, Grace& grace);

}  // namespace vimba
