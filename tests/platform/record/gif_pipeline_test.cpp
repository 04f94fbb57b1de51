#include "platform/record/gif_pipeline.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/clock.h"
#include "platform/record/gif_change.h"
#include "platform/record/gif_lzw.h"
#include "platform/services/key_buffer.h"
#include "platform/services/keyboard.h"
#include "support/fixtures.h"

namespace vimba {
namespace {

// Frames whose registers carry their number (index 0's red, used in the
// band), so the order shows in the colour tables; the screens differ in a
// band that moves.
std::vector<std::uint8_t> Screen(int number) {
  std::vector<std::uint8_t> screen(64 * 48, 3);
  for (std::size_t i = 0; i < 64 * 8; ++i) screen[(number % 5) * 64 * 8 + i] = static_cast<std::uint8_t>(i * 7 % 251);
  return screen;
}
std::array<std::uint8_t, 768> Registers(int number) {
  std::array<std::uint8_t, 768> registers{};
  registers[0] = static_cast<std::uint8_t>(number);
  return registers;
}

TEST(GifPipeline, FramesComeBackInOrderEachTheChangeFromTheOneBefore) {
  for (int workers : {1, 2, 4}) {
    std::vector<CompressedFrame> written;
    GifPipeline pipeline(workers, [&](const CompressedFrame& frame) {
      written.push_back(frame);
      return true;
    });
    for (int n = 0; n < 40; ++n) {
      std::vector<std::uint8_t> screen = Screen(n);
      std::array<std::uint8_t, 768> registers = Registers(n);
      ASSERT_TRUE(pipeline.Add({64, 48, screen.data(), registers.data()}));
    }
    ASSERT_EQ(pipeline.Drain(), WaitEnd::Done);
    ASSERT_EQ(written.size(), 40u) << workers << " workers";
    GifLzwEncoder encoder;
    GifImage image;
    std::vector<std::uint8_t> expected;
    for (int n = 0; n < 40; ++n) {
      const CompressedFrame& frame = written[static_cast<std::size_t>(n)];
      const std::array<std::uint8_t, 3> numbered{static_cast<std::uint8_t>(n), 0, 0};
      EXPECT_NE(std::find(frame.colours.begin(), frame.colours.end(), numbered), frame.colours.end()) << "frame " << n;
      std::vector<std::uint8_t> screen = Screen(n);
      std::array<std::uint8_t, 768> registers = Registers(n);
      if (n == 0) {
        WholeImage({64, 48, screen.data(), registers.data()}, image);
      } else {
        std::vector<std::uint8_t> before = Screen(n - 1);
        std::array<std::uint8_t, 768> beforeRegisters = Registers(n - 1);
        ChangeImage({64, 48, before.data(), beforeRegisters.data()}, {64, 48, screen.data(), registers.data()}, image);
      }
      encoder.Encode(image.indices.data(), image.indices.size(), std::max(2, TableBits(image)), expected);
      EXPECT_EQ(frame.blocks, expected) << "frame " << n;
      EXPECT_EQ(frame.colours, image.colours) << "frame " << n;
      EXPECT_EQ(frame.tableBits, TableBits(image)) << "frame " << n;
      EXPECT_EQ((std::array{frame.left, frame.top, frame.width, frame.height, frame.transparent}),
                (std::array{image.left, image.top, image.width, image.height, image.transparent}))
          << "frame " << n;
    }
  }
}

TEST(GifPipeline, AFailedWriteStopsTheRecording) {
  int writes = 0;
  GifPipeline pipeline(2, [&](const CompressedFrame&) { return ++writes < 3; });
  std::array<std::uint8_t, 768> registers{};
  std::vector<std::uint8_t> screen = Screen(1);
  bool refused = false;
  for (int n = 0; n < 50 && !refused; ++n) refused = !pipeline.Add({64, 48, screen.data(), registers.data()});
  EXPECT_TRUE(refused);
  EXPECT_EQ(pipeline.Drain(), WaitEnd::Failed);
  EXPECT_EQ(writes, 3);  // nothing more is written after the failure
}

// A disk that stops taking the file: the third write never comes back until
// the test lets it. It is shared with the write function, which a worker
// stuck in it keeps after the pipeline is gone.
struct StuckDisk {
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  bool back = false;  // the stuck write came back
  int writes = 0;
};

// A key typed while the program waits for the stuck writer lets the frame in
// (the program must read it); 3 s after the last write the pipeline has
// stalled. It stops without the stuck worker, which ends once its write
// comes back, with everything it uses still there.
TEST(GifPipeline, AWriteThatNeverComesBackStallsAfterThreeSeconds) {
  test::ResetPlatform();
  struct KeyAfterASecond final : public KeySource {
    bool PumpKeys(bool) override {
      if (!typed && NowNs() - opened >= 1'000'000'000) {
        OfferKey('x', 45);
        typed = true;
      }
      return true;
    }
    const std::int64_t opened = NowNs();
    bool typed = false;
  } display;
  SetKeySource(&display);
  auto disk = std::make_shared<StuckDisk>();
  std::size_t added = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    GifPipeline pipeline(2, [disk](const CompressedFrame&) {
      std::unique_lock<std::mutex> lock(disk->mutex);
      if (++disk->writes == 3) {
        disk->changed.wait(lock, [&] { return disk->released; });
        disk->back = true;
        disk->changed.notify_all();
      }
      return true;
    });
    std::array<std::uint8_t, 768> registers{};
    int read = 0;
    for (std::vector<std::uint8_t> screen = Screen(1); pipeline.Add({64, 48, screen.data(), registers.data()});) {
      ++added;
      if (KeyWaiting() && NextKey() == 'x') ++read;  // the program's poll, once a frame
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(pipeline.Stalled());
    EXPECT_EQ(read, 1);
    // Two written, the room of 2 workers (12 frames) waiting, and the one
    // the key let in.
    EXPECT_EQ(added, 2u + 12u + 1u);
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::seconds(20)) << "far longer than 3 s";
    EXPECT_EQ(pipeline.Drain(), WaitEnd::Stalled);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25)) << "the pipeline waited for the write";
  std::unique_lock<std::mutex> lock(disk->mutex);
  disk->released = true;
  disk->changed.notify_all();
  EXPECT_TRUE(disk->changed.wait_for(lock, std::chrono::seconds(10), [&] { return disk->back; }));
  EXPECT_EQ(disk->writes, 3) << "a write after the pipeline stopped";
  lock.unlock();
  test::ResetPlatform();
}

std::vector<std::string> Threads() {
  std::vector<std::string> tids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    tids.push_back(entry.path().filename());
  }
  std::sort(tids.begin(), tids.end());
  return tids;
}

// The signals a thread blocks, as /proc shows them (bit N-1: signal N).
std::uint64_t BlockedBy(const std::string& tid) {
  std::ifstream status("/proc/self/task/" + tid + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigBlk:")) return std::stoull(line.substr(7), nullptr, 16);
  }
  return 0;
}

// The signals a process gets (a terminal's stop, resize, break key, a
// termination) are the main thread's, which keeps them: a worker blocks
// them, yet a fault of its own reaches the crash handler.
TEST(GifPipeline, TheProcessSignalsStayTheMainThreads) {
  sigset_t before, after;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  // A run-time's own helper thread (ThreadSanitizer's) starts with the first
  // thread the process makes: before the threads are counted.
  std::thread([] {}).join();
  std::vector<std::string> old = Threads();
  GifPipeline pipeline(2, [](const CompressedFrame&) { return true; });
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  for (int signal = 1; signal < 32; ++signal) EXPECT_EQ(sigismember(&after, signal), sigismember(&before, signal));
  const std::uint64_t fault = std::uint64_t{1} << (SIGSEGV - 1);
  int workers = 0;
  for (const std::string& tid : Threads()) {
    if (std::binary_search(old.begin(), old.end(), tid)) continue;
    ++workers;
    // A thread blocks every signal until it has started; then its own mask.
    std::uint64_t blocked = BlockedBy(tid);
    for (int wait = 0; wait < 500 && (blocked & fault) != 0; ++wait) {
      usleep(10'000);
      blocked = BlockedBy(tid);
    }
    EXPECT_EQ(blocked & fault, 0u) << "worker " << tid;
    for (int signal : {SIGTSTP, SIGCONT, SIGWINCH, SIGINT, SIGTERM, SIGHUP}) {
      EXPECT_NE(blocked & (std::uint64_t{1} << (signal - 1)), 0u) << "worker " << tid << ", signal " << signal;
    }
  }
  EXPECT_EQ(workers, 2);
}

}  // namespace
}  // namespace vimba
