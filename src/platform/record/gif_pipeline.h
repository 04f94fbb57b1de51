// Compresses GIF frames on worker threads, one LZW encoder each (and on the
// calling thread when it would otherwise wait), and hands them back in frame
// order. Frames wait in a fixed set of slots, so nothing
// is allocated per frame once the slots are sized.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/graph/display.h"
#include "platform/record/gif_lzw.h"

namespace vimba {

// One compressed frame: its size, registers and LZW data sub-blocks.
struct CompressedFrame {
  int width = 0;
  int height = 0;
  std::array<std::uint8_t, 768> registers{};  // 6-bit DAC values
  std::vector<std::uint8_t> indices;          // the frame's colour indices
  std::vector<std::uint8_t> blocks;           // the LZW data sub-blocks
};

class GifPipeline {
 public:
  // `workers` threads (at least 1); frames come back through `write`, in the
  // order they were added, on the thread that calls Add or Drain.
  GifPipeline(int workers, std::function<bool(const CompressedFrame&)> write);
  ~GifPipeline();

  // Queues a frame, first writing any frames ready in order. Waits only when
  // every slot is taken. False once a write has failed.
  bool Add(const Picture& picture);

  // Writes every queued frame, in order, and stops the workers.
  bool Drain();

 private:
  enum class SlotState { Free, Queued, Encoding, Done };
  struct Slot {
    SlotState state = SlotState::Free;
    std::uint64_t frame = 0;
    CompressedFrame data;
  };

  void Work();
  Slot* OldestQueued();
  // Compresses one queued frame with the lock released.
  void Encode(std::unique_lock<std::mutex>& lock, Slot& slot, GifLzwEncoder& encoder);
  // Writes ready frames in order; with `waitFor`, waits until that frame is written.
  bool WriteReady(std::unique_lock<std::mutex>& lock, std::uint64_t waitFor);

  std::function<bool(const CompressedFrame&)> write_;
  std::vector<Slot> slots_;
  std::vector<std::thread> workers_;
  GifLzwEncoder ownEncoder_;  // for the calling thread, when it would wait
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t added_ = 0;    // frames added so far
  std::uint64_t written_ = 0;  // frames written so far
  bool stopping_ = false;
  bool failed_ = false;
};

}  // namespace vimba
