// Compresses GIF frames on worker threads, one LZW encoder each, and writes
// them in frame order from whichever worker finishes the next one; the
// calling thread only hands frames over. Frames wait in a fixed set of
// slots, so nothing is allocated per frame once the slots are sized.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/graph/display.h"
#include "platform/record/gif_change.h"
#include "platform/record/gif_lzw.h"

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
  ~GifPipeline();

  // Queues a frame. Waits only when every slot is taken. False once a write
  // has failed.
  bool Add(const Picture& picture);

  // Waits until every queued frame is written, and stops the workers.
  bool Drain();

 private:
  enum class SlotState { Free, Queued, Encoding, Done };
  struct Slot {
    SlotState state = SlotState::Free;
    std::uint64_t frame = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;           // the screen as handed over
    std::array<std::uint8_t, 768> registers{};
    CompressedFrame data;
  };
  // A worker's own buffers.
  struct Encoder {
    GifImage image;
    GifLzwEncoder lzw;
  };

  void Work();
  Slot* OldestQueued();
  // Compresses one queued frame with the lock released.
  void Encode(std::unique_lock<std::mutex>& lock, Slot& slot, Encoder& encoder);
  // Writes the frames ready in order, unless another worker is writing.
  void WriteReady(std::unique_lock<std::mutex>& lock);

  std::function<bool(const CompressedFrame&)> write_;
  std::vector<Slot> slots_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t added_ = 0;    // frames added so far
  std::uint64_t written_ = 0;  // frames written so far
  bool writing_ = false;       // a worker is writing
  bool stopping_ = false;
  bool failed_ = false;
};

}  // namespace vimba
