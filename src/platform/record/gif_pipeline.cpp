#include "platform/record/gif_pipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/process/clock.h"
#include "platform/process/worker_thread.h"
#include "platform/record/frame_room.h"
#include "platform/record/gif_change.h"
#include "platform/record/gif_lzw.h"

namespace vimba {

namespace {

// Six frames per worker: a frame that is slow to compress (or a slow write)
// holds back only its own slot while the others keep every processor busy.
// Measured on two processors: 4 per worker is 8 % slower, 2 per worker 25 %.
constexpr std::size_t kFramesPerWorker = 6;
// What a waiting frame holds: the 640 x 480 screen and its registers.
constexpr std::size_t kFrameBytes = 640 * 480 + 768;

}  // namespace

// What the workers share with the pipeline, and keep while they run.
struct GifPipeline::State {
  enum class SlotState { Free, Queued, Encoding, Done };
  struct Slot {
    SlotState state = SlotState::Free;
    std::uint64_t frame = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // the screen as handed over
    std::array<std::uint8_t, 768> registers{};
    CompressedFrame data;
  };
  // A worker's own buffers.
  struct Encoder {
    GifImage image;
    GifLzwEncoder lzw;
  };

  State(std::size_t workers, std::function<bool(const CompressedFrame&)> write)
      // The writers are the program's own threads over the page cache: from
      // the start they get the room that keeps every processor busy (with
      // less, a headless recording took 22 % longer); a slow disk shows its
      // pace within the first span.
      : write_(std::move(write)),
        room(kFrameBytes, workers * kFramesPerWorker, workers * kFramesPerWorker) {
    // The frames that may ever wait, and two: the slot of the frame a full
    // round earlier, and of the one after it (which reads it while it is
    // compressed), are written before a slot is refilled (see Add).
    slots.resize(room.Limit() + 2);
  }

  void Work();
  Slot* OldestQueued();
  // Compresses one queued frame with the lock released.
  void Encode(std::unique_lock<std::mutex>& lock, Slot& slot, Encoder& encoder);
  // Writes the frames ready in order, unless another worker is writing.
  void WriteReady(std::unique_lock<std::mutex>& lock);
  std::size_t Waiting() const { return static_cast<std::size_t>(added - written); }
  PeerQueue Queue(std::unique_lock<std::mutex>& lock) {
    return {lock, changed, room, [this] { return Waiting(); }, [this] { return failed; }};
  }

  std::function<bool(const CompressedFrame&)> write_;
  std::mutex mutex;
  std::condition_variable changed;
  FrameRoom room;
  std::vector<Slot> slots;
  std::uint64_t added = 0;     // frames added so far
  std::uint64_t written = 0;   // frames written so far
  bool writing = false;        // a worker is writing
  std::thread::id writer;      // which one
  bool stopping = false;
  bool failed = false;
  bool stalled = false;
};

GifPipeline::GifPipeline(int workers, std::function<bool(const CompressedFrame&)> write)
    : state_(std::make_shared<State>(static_cast<std::size_t>(std::max(1, workers)), std::move(write))) {
  for (int i = 0; i < std::max(1, workers); ++i) {
    workers_.push_back(StartWorkerThread([state = state_] { state->Work(); }));
  }
}

GifPipeline::~GifPipeline() { Abandon(); }

void GifPipeline::State::Work() {
  Encoder encoder;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    Slot* next = failed ? nullptr : OldestQueued();
    if (next) {
      Encode(lock, *next, encoder);
      WriteReady(lock);
    } else if (stopping) {
      return;
    } else {
      changed.wait(lock);
    }
  }
}

GifPipeline::State::Slot* GifPipeline::State::OldestQueued() {
  // The oldest queued frame first, so frames come out in order soonest.
  Slot* oldest = nullptr;
  for (Slot& slot : slots) {
    if (slot.state == SlotState::Queued && (!oldest || slot.frame < oldest->frame)) oldest = &slot;
  }
  return oldest;
}

void GifPipeline::State::Encode(std::unique_lock<std::mutex>& lock, Slot& slot, Encoder& encoder) {
  slot.state = SlotState::Encoding;
  // The previous frame's slot is not refilled before this frame is written
  // (see Add), so it is safe to read unlocked.
  const Slot& previous = slots[(slot.frame + slots.size() - 1) % slots.size()];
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

void GifPipeline::State::WriteReady(std::unique_lock<std::mutex>& lock) {
  if (writing) {  // the writing worker sees this frame before it stops writing
    changed.notify_all();
    return;
  }
  writing = true;
  writer = std::this_thread::get_id();
  for (;;) {
    Slot& slot = slots[written % slots.size()];
    if (failed || written >= added || slot.state != SlotState::Done || slot.frame != written) break;
    // Only the writing worker reads a done slot; the caller of Add refills it
    // only once it is freed.
    lock.unlock();
    bool ok = write_(slot.data);
    lock.lock();
    if (!ok) failed = true;
    if (ok) {
      slot.state = SlotState::Free;
      ++written;
      room.Took(NowNs());
    }
  }
  if (written == added) room.RanDry();
  writing = false;
  changed.notify_all();
}

bool GifPipeline::Add(const Picture& picture) {
  State& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  if (s.stopping || s.failed) return false;
  if (s.Waiting() >= s.room.Frames()) {
    // Room, or the program must go on: both leave this frame's slot free.
    const WaitEnd end = WaitForRoom(s.Queue(lock));
    if (end == WaitEnd::Stalled) s.stalled = s.failed = true;
    if (s.failed) {
      s.changed.notify_all();
      return false;
    }
  }
  // This frame's slot last held the frame a full round earlier, which the
  // frame after it reads while it is compressed: both are written, since no
  // more frames wait than the ring holds less two.
  const std::uint64_t frame = s.added;
  State::Slot& slot = s.slots[frame % s.slots.size()];
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  lock.unlock();  // the slot is free: no worker reads it now
  slot.width = picture.width;
  slot.height = picture.height;
  slot.indices.resize(pixels);  // sized once; the same size every frame
  std::memcpy(slot.indices.data(), picture.indices, pixels);
  std::memcpy(slot.registers.data(), picture.registers, slot.registers.size());
  lock.lock();
  slot.frame = frame;
  slot.state = State::SlotState::Queued;
  ++s.added;
  s.room.Gave(NowNs());
  s.changed.notify_all();
  return true;
}

WaitEnd GifPipeline::Drain() {
  State& s = *state_;
  WaitEnd end = WaitEnd::Done;
  {
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.stopping) end = WaitForPeer(s.Queue(lock), grace_);
    if (end == WaitEnd::Stalled) s.stalled = true;
    if (end != WaitEnd::Done) s.failed = true;  // nothing more is written
    if (s.stalled) end = WaitEnd::Stalled;
    else if (s.failed && end == WaitEnd::Done) end = WaitEnd::Failed;
  }
  Stop();
  return end;
}

void GifPipeline::Abandon() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->failed = true;
  }
  Stop();
}

bool GifPipeline::Stalled() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->stalled;
}

void GifPipeline::Stop() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
  }
  for (std::thread& worker : workers_) {
    if (!worker.joinable()) continue;
    bool stuck = false;
    {
      // With the pipeline failed or drained no write starts any more; only
      // the one under way may never end.
      std::lock_guard<std::mutex> lock(state_->mutex);
      stuck = state_->writing && state_->writer == worker.get_id();
    }
    if (stuck) {
      worker.detach();  // it keeps the state; it ends once the write comes back
    } else {
      worker.join();
    }
  }
}

}  // namespace vimba
