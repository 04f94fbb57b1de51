#include "platform/record/gif_pipeline.h"

#include <pthread.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "platform/record/gif_lzw.h"

namespace vimba {

// Six frames per worker: a frame that is slow to compress (or a slow write)
// holds back only its own slot while the others keep every processor busy.
// Measured on two processors: 4 per worker is 8 % slower, 2 per worker 25 %.
GifPipeline::GifPipeline(int workers, std::function<bool(const CompressedFrame&)> write)
    : write_(std::move(write)), slots_(static_cast<std::size_t>(std::max(1, workers)) * 6 + 1) {
  for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { Work(); });
}

GifPipeline::~GifPipeline() { Drain(); }

void GifPipeline::Work() {
  // Signals (the break key, SIGTERM, a terminal's resize) go to the main
  // thread, where the program acts on them and where a blocking read of keys
  // must wake up. A fault of this thread still reaches the crash handler.
  sigset_t all;
  sigfillset(&all);
  for (int crash : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, crash);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  GifLzwEncoder encoder;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (Slot* next = OldestQueued()) {
      Encode(lock, *next, encoder);
    } else if (stopping_) {
      return;
    } else {
      changed_.wait(lock);
    }
  }
}

GifPipeline::Slot* GifPipeline::OldestQueued() {
  // The oldest queued frame first, so frames come out in order soonest.
  Slot* oldest = nullptr;
  for (Slot& slot : slots_) {
    if (slot.state == SlotState::Queued && (!oldest || slot.frame < oldest->frame)) oldest = &slot;
  }
  return oldest;
}

void GifPipeline::Encode(std::unique_lock<std::mutex>& lock, Slot& slot, GifLzwEncoder& encoder) {
  slot.state = SlotState::Encoding;
  lock.unlock();
  CompressedFrame& data = slot.data;
  encoder.Encode(data.indices.data(), data.indices.size(), data.blocks);
  lock.lock();
  slot.state = SlotState::Done;
  changed_.notify_all();
}

bool GifPipeline::WriteReady(std::unique_lock<std::mutex>& lock, std::uint64_t waitFor) {
  for (;;) {
    Slot& slot = slots_[written_ % slots_.size()];
    bool ready = written_ < added_ && slot.state == SlotState::Done && slot.frame == written_;
    if (ready) {
      // Only this thread writes and refills slots, so the slot is safe to read unlocked.
      lock.unlock();
      bool ok = !failed_ && write_(slot.data);
      lock.lock();
      failed_ = failed_ || !ok;
      slot.state = SlotState::Free;
      ++written_;
      continue;
    }
    if (written_ >= waitFor) return !failed_;
    // Rather than wait for a worker, compress a frame here.
    if (Slot* queued = OldestQueued()) {
      Encode(lock, *queued, ownEncoder_);
    } else {
      changed_.wait(lock);
    }
  }
}

bool GifPipeline::Add(const Picture& picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopping_) return false;
  // The slot of this frame is free once the frame a full round earlier is written.
  std::uint64_t frame = added_;
  std::uint64_t needWritten = frame + 1 > slots_.size() ? frame + 1 - slots_.size() : 0;
  if (!WriteReady(lock, needWritten)) return false;
  Slot& slot = slots_[frame % slots_.size()];
  CompressedFrame& data = slot.data;
  std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  data.width = picture.width;
  data.height = picture.height;
  data.indices.resize(pixels);  // sized once; the same size every frame
  std::memcpy(data.indices.data(), picture.indices, pixels);
  std::memcpy(data.registers.data(), picture.registers, data.registers.size());
  slot.frame = frame;
  slot.state = SlotState::Queued;
  ++added_;
  changed_.notify_all();
  return true;
}

bool GifPipeline::Drain() {
  bool ok = true;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!stopping_) ok = WriteReady(lock, added_);
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  return ok && !failed_;
}

}  // namespace vimba
