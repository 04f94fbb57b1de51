#include "platform/record/gif_pipeline.h"

#include <algorithm>
#include <cstring>

#include "platform/process/worker_thread.h"

namespace vimba {

// Six frames per worker: a frame that is slow to compress (or a slow write)
// holds back only its own slot while the others keep every processor busy.
// Measured on two processors: 4 per worker is 8 % slower, 2 per worker 25 %.
GifPipeline::GifPipeline(int workers, std::function<bool(const CompressedFrame&)> write)
    : write_(std::move(write)), slots_(static_cast<std::size_t>(std::max(1, workers)) * 6 + 2) {
  for (int i = 0; i < std::max(1, workers); ++i) workers_.push_back(StartWorkerThread([this] { Work(); }));
}

GifPipeline::~GifPipeline() { Drain(); }

void GifPipeline::Work() {
  Encoder encoder;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    Slot* next = failed_ ? nullptr : OldestQueued();
    if (next) {
      Encode(lock, *next, encoder);
      WriteReady(lock);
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

void GifPipeline::Encode(std::unique_lock<std::mutex>& lock, Slot& slot, Encoder& encoder) {
  slot.state = SlotState::Encoding;
  // The previous frame's slot is not refilled before this frame is written
  // (see Add), so it is safe to read unlocked.
  const Slot& previous = slots_[(slot.frame + slots_.size() - 1) % slots_.size()];
  lock.unlock();
  Picture now{slot.width, slot.height, slot.indices.data(), slot.registers.data()};
  if (slot.frame == 0 || previous.width != slot.width || previous.height != slot.height) {
    WholeImage(now, encoder.image);
  } else {
    ChangeImage({previous.width, previous.height, previous.indices.data(), previous.registers.data()}, now,
                encoder.image);
  }
  CompressedFrame& data = slot.data;
  const GifImage& image = encoder.image;
  data.left = image.left;
  data.top = image.top;
  data.width = image.width;
  data.height = image.height;
  data.transparent = image.transparent;
  data.tableBits = TableBits(image);
  data.colours = image.colours;
  encoder.lzw.Encode(image.indices.data(), image.indices.size(), std::max(2, data.tableBits), data.blocks);
  lock.lock();
  slot.state = SlotState::Done;
}

void GifPipeline::WriteReady(std::unique_lock<std::mutex>& lock) {
  if (writing_) {  // the writing worker sees this frame before it stops writing
    changed_.notify_all();
    return;
  }
  writing_ = true;
  for (;;) {
    Slot& slot = slots_[written_ % slots_.size()];
    if (failed_ || written_ >= added_ || slot.state != SlotState::Done || slot.frame != written_) break;
    // Only the writing worker reads a done slot; the caller of Add refills it
    // only once it is freed.
    lock.unlock();
    bool ok = write_(slot.data);
    lock.lock();
    failed_ = !ok;
    if (ok) {
      slot.state = SlotState::Free;
      ++written_;
    }
  }
  writing_ = false;
  changed_.notify_all();
}

bool GifPipeline::Add(const Picture& picture) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopping_) return false;
  // This frame's slot last held the frame a full round earlier, which the
  // frame after it reads while it is compressed: both must be written.
  std::uint64_t frame = added_;
  std::uint64_t needWritten = frame + 2 > slots_.size() ? frame + 2 - slots_.size() : 0;
  changed_.wait(lock, [&] { return failed_ || written_ >= needWritten; });
  if (failed_) return false;
  Slot& slot = slots_[frame % slots_.size()];
  std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  lock.unlock();  // the slot is free: no worker reads it now
  slot.width = picture.width;
  slot.height = picture.height;
  slot.indices.resize(pixels);  // sized once; the same size every frame
  std::memcpy(slot.indices.data(), picture.indices, pixels);
  std::memcpy(slot.registers.data(), picture.registers, slot.registers.size());
  lock.lock();
  slot.frame = frame;
  slot.state = SlotState::Queued;
  ++added_;
  changed_.notify_all();
  return true;
}

bool GifPipeline::Drain() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopping_ || failed_ || written_ >= added_; });
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  return !failed_;
}

}  // namespace vimba
