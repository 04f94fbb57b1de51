// Compresses GIF frames on worker threads, one LZW encoder each, and writes
// them in frame order from whichever worker finishes the next one; the
// calling thread only hands frames over. Frames wait in a fixed ring of
// slots, so nothing is allocated per frame once the slots are sized.
//
// As many frames wait as the workers and the disk under them write in about
// a second at the pace they have shown (record/frame_room.h); a frame that
// finds that many waits for them and the open display answers meanwhile
// (record/peer_wait.h). Workers that write nothing for 3 s while frames wait
// (a disk that stopped taking them) have stalled: the pipeline fails. A
// worker stuck in a write the disk never finishes is left behind when the
// pipeline stops: what it uses (the shared state, the write function and what
// that holds) stays until it comes back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/graph/display.h"
#include "platform/record/peer_wait.h"

namespace vimba {

// One compressed frame: its image (a rectangle of the screen, perhaps with
// a transparent entry), its colour table, the LZW data sub-blocks of its
// entries.
struct CompressedFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int transparent = -1;
  int tableBits = 8;                                 // the table in the file has 2^tableBits entries
  std::vector<std::array<std::uint8_t, 3>> colours;  // the used entries: 6-bit DAC values
  std::vector<std::uint8_t> blocks;                  // the LZW data sub-blocks
};

class GifPipeline {
 public:
  // `workers` threads (at least 1); frames go to `write`, one at a time and
  // in the order they were added, on a worker thread.
  GifPipeline(int workers, std::function<bool(const CompressedFrame&)> write);
  ~GifPipeline();  // drops what was not written (Abandon)
  GifPipeline(const GifPipeline&) = delete;
  GifPipeline& operator=(const GifPipeline&) = delete;

  // Queues a frame, after a wait when the room is full. False once a write
  // has failed or the writers stalled (Stalled).
  bool Add(const Picture& picture);

  // Waits until every queued frame is written, and stops the workers: Done,
  // or why not (Failed, Stalled, Late: the program must end and the grace
  // period is over).
  WaitEnd Drain();

  // Stops the workers and drops the frames not yet written.
  void Abandon();

  // True when the writers took nothing for 3 s while frames waited.
  bool Stalled() const;

 private:
  struct State;
  void Stop();

  std::shared_ptr<State> state_;  // shared with the workers
  std::vector<std::thread> workers_;
  Grace grace_;
};

}  // namespace vimba
