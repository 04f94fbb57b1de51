// The video recorder's queue, with a stand-in "ffmpeg" (a shell script first
// on the PATH) that copies what it is fed to the recording's file, but only
// once the test lets it: frames wait in the queue meanwhile.
#include "platform/record/video_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/graph/colours.h"
#include "platform/record/video_frame.h"
#include "platform/process/clock.h"
#include "platform/services/key_buffer.h"
#include "platform/services/keyboard.h"
#include "support/fixtures.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

const std::size_t kFrameBytes = DoubledYuvBytes(640, 480);  // each pixel doubled, as YUV 4:2:0

class VideoQueue : public testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    std::filesystem::create_directory(dir_ + "/bin");
    setenv("PATH", (dir_ + "/bin:" + oldPath_).c_str(), 1);
    oldPipe_ = std::signal(SIGPIPE, SIG_IGN);  // as the program has it
  }
  void TearDown() override {
    std::signal(SIGPIPE, oldPipe_);
    setenv("PATH", oldPath_.c_str(), 1);
  }

  // The stand-in encoder: waits (at most 20 s) for the file "go", says it
  // is reading, then copies its input to its descriptor 3, the recording.
  void Encoder(const std::string& body) {
    const std::string path = dir_ + "/bin/ffmpeg";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0700);
  }
  void WaitingEncoder() {
    Encoder("i=0; while [ ! -e '" + dir_ + "/go' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
            "touch '" + dir_ + "/reading'\nexec cat >&3");
  }
  void Go() { std::ofstream(dir_ + "/go") << ""; }
  bool Reading() const { return std::filesystem::exists(dir_ + "/reading"); }

  // Frame n: every index n, every register n.
  static Picture Frame(int n, std::vector<std::uint8_t>& indices, std::vector<std::uint8_t>& registers) {
    indices.assign(640 * 480, static_cast<std::uint8_t>(n));
    registers.assign(768, static_cast<std::uint8_t>(n % 64));
    return {640, 480, indices.data(), registers.data()};
  }

  // The recording holds `frames` frames, in order.
  void ExpectFrames(const std::string& file, int frames) const {
    std::string bytes = test::ReadWholeFile(file);
    ASSERT_EQ(bytes.size(), kFrameBytes * static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n) {
      // Frame n is grey level n % 64 all over: its first luma sample tells.
      const std::uint8_t grey = ExpandDac(static_cast<std::uint8_t>(n % 64));
      EXPECT_EQ(static_cast<std::uint8_t>(bytes[kFrameBytes * static_cast<std::size_t>(n)]),
                RgbToYuv601(grey, grey, grey).y)
          << "frame " << n;
    }
  }

  const test::TempDir temp_;
  const std::string& dir_ = temp_.path();
  std::string oldPath_;
  void (*oldPipe_)(int) = nullptr;
};

// Before the encoder has shown its pace a paced display queues a few frames
// (here 3): they are taken at once while the encoder reads nothing, and
// reach it in order.
TEST_F(VideoQueue, FramesWaitForASlowEncoderWithoutHoldingTheProgram) {
  WaitingEncoder();
  std::string error;
  auto recorder = OpenVideoRecorder(dir_ + "/v.mp4", VideoFormat{VideoCodec::H264, "mp4"}, 1, true, error);
  ASSERT_TRUE(recorder) << error;
  std::vector<std::uint8_t> indices, registers;
  testing::internal::CaptureStderr();
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(recorder->AddFrame(Frame(n, indices, registers), error)) << error;
  EXPECT_FALSE(Reading()) << "the frames were taken only once the encoder read them";
  Go();
  ASSERT_TRUE(recorder->Finish(error)) << error;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ExpectFrames(dir_ + "/v.mp4", 3);
}

// An encoder that takes at most 20 frames a second under a display of 60:
// once it has shown its pace, the program waits for it, which a paced
// display says once; the recording still has every frame, in order.
TEST_F(VideoQueue, AFullQueueWaitsAndAPacedDisplaySaysSoOnce) {
  Encoder("while head -c " + std::to_string(kFrameBytes) + " > '" + dir_ + "/frame' && [ -s '" + dir_ +
          "/frame' ]; do cat '" + dir_ + "/frame' >&3; sleep 0.05; done");
  for (bool paced : {true, false}) {
    SCOPED_TRACE(paced ? "paced" : "headless");
    std::string error;
    const std::string file = dir_ + (paced ? "/p.mp4" : "/h.mp4");
    auto recorder = OpenVideoRecorder(file, VideoFormat{VideoCodec::H264, "mp4"}, 60, paced, error);
    ASSERT_TRUE(recorder) << error;
    std::vector<std::uint8_t> indices, registers;
    testing::internal::CaptureStderr();
    for (int n = 0; n < 30; ++n) ASSERT_TRUE(recorder->AddFrame(Frame(n, indices, registers), error)) << error;
    ASSERT_TRUE(recorder->Finish(error)) << error;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, paced ? "vimba: the video encoder is slower than the animation, which waits for it\n" : "");
    ExpectFrames(file, 30);
  }
}

// The display, whose input a wait for the encoder takes: a key typed 1 s
// after it opened, long after the queue filled.
class KeyAfterASecond final : public KeySource {
 public:
  bool PumpKeys(bool) override {
    ++asked;
    if (!typed && NowNs() - opened >= 1'000'000'000) {
      OfferKey('x', 45);
      typed = true;
    }
    return true;
  }
  const std::int64_t opened = NowNs();
  int asked = 0;
  bool typed = false;
};

// An encoder that takes nothing: while the program waits for it a key lets
// the frame go on (the program must read it), and 3 s after it last took
// anything the recording fails, naming the stall.
TEST_F(VideoQueue, AnEncoderThatTakesNothingStallsTheRecordingAfterThreeSeconds) {
  Encoder("exec sleep 1000");
  test::ResetPlatform();
  KeyAfterASecond display;
  SetKeySource(&display);
  std::string error;
  auto recorder = OpenVideoRecorder(dir_ + "/s.mp4", VideoFormat{VideoCodec::H264, "mp4"}, 60, true, error);
  ASSERT_TRUE(recorder) << error;
  std::vector<std::uint8_t> indices, registers;
  const auto start = std::chrono::steady_clock::now();
  int added = 0;
  int read = 0;
  while (recorder->AddFrame(Frame(added, indices, registers), error)) {
    ++added;
    if (KeyWaiting() && NextKey() == 'x') ++read;  // the program's poll, once a frame
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(error, "the video encoder stalled (it took nothing for 3 s)");
  // The 15 frames the queue holds at the start, and the one the key let in.
  EXPECT_EQ(added, 16);
  EXPECT_EQ(read, 1);
  EXPECT_GT(display.asked, 20) << "the display was not asked for input while the program waited";
  EXPECT_GE(waited, std::chrono::milliseconds(2900));
  EXPECT_LT(waited, std::chrono::seconds(20)) << "far longer than 3 s";
  recorder->Discard();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/s.mp4"));
  test::ResetPlatform();
}

// An encoder that is gone fails the recording instead of holding the
// program with a full queue.
TEST_F(VideoQueue, AnEncoderThatIsGoneFailsTheRecording) {
  Encoder("exit 0");
  std::string error;
  auto recorder = OpenVideoRecorder(dir_ + "/g.mp4", VideoFormat{VideoCodec::H264, "mp4"}, 1, false, error);
  ASSERT_TRUE(recorder) << error;
  std::vector<std::uint8_t> indices, registers;
  bool failed = false;
  for (int n = 0; n < 100 && !failed; ++n) failed = !recorder->AddFrame(Frame(n, indices, registers), error);
  EXPECT_TRUE(failed);
  EXPECT_EQ(error, "the video encoder stopped taking frames");
  recorder->Discard();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/g.mp4"));
}

}  // namespace
}  // namespace vimba
