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

// A paced display at 1 frame per second queues 3 frames: they are taken at once
// while the encoder reads nothing, and reach it in order.
TEST_F(VideoQueue, FramesWaitForASlowEncoderWithoutHoldingTheProgram) {
  WaitingEncoder();
  std::string error;
  auto recorder = OpenVideoRecorder(dir_ + "/v.mp4", RecordingKind::Mp4, 1, true, error);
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

// A full queue (3 frames paced at 1 per second, 8 headless) makes the
// program wait for the encoder, which a paced display says once; the
// recording still has every frame.
TEST_F(VideoQueue, AFullQueueWaitsAndAPacedDisplaySaysSoOnce) {
  for (bool paced : {true, false}) {
    SCOPED_TRACE(paced ? "paced" : "headless");
    std::filesystem::remove(dir_ + "/go");
    WaitingEncoder();
    std::string error;
    const std::string file = dir_ + (paced ? "/p.mp4" : "/h.mp4");
    auto recorder = OpenVideoRecorder(file, RecordingKind::Mp4, 1, paced, error);
    ASSERT_TRUE(recorder) << error;
    // Standard error into a pipe that the encoder's release reads: a paced
    // display's queue is full once it says so, and the encoder starts
    // reading then; a headless one says nothing, and its encoder is let go
    // after a moment (all frames arrive however soon).
    int said[2];
    ASSERT_EQ(pipe(said), 0);
    const int savedStderr = dup(2);
    dup2(said[1], 2);
    close(said[1]);
    std::string saidText;
    std::thread release([&] {
      if (paced) {
        char buf[256];
        while (saidText.find('\n') == std::string::npos) {
          ssize_t n = read(said[0], buf, sizeof buf);
          if (n <= 0) break;
          saidText.append(buf, static_cast<std::size_t>(n));
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      Go();
      char buf[256];
      for (ssize_t n; (n = read(said[0], buf, sizeof buf)) > 0;) saidText.append(buf, static_cast<std::size_t>(n));
    });
    std::vector<std::uint8_t> indices, registers;
    bool added = true;
    for (int n = 0; n < 12 && added; ++n) added = recorder->AddFrame(Frame(n, indices, registers), error);
    const bool finished = added && recorder->Finish(error);
    dup2(savedStderr, 2);  // the pipe's last writer goes: the release reads to its end
    close(savedStderr);
    release.join();
    close(said[0]);
    ASSERT_TRUE(added) << error;
    ASSERT_TRUE(finished) << error;
    EXPECT_EQ(saidText, paced ? "vimba: the video encoder is slower than the animation, which waits for it\n" : "");
    ExpectFrames(file, 12);
  }
}

// An encoder that is gone fails the recording instead of holding the
// program with a full queue.
TEST_F(VideoQueue, AnEncoderThatIsGoneFailsTheRecording) {
  Encoder("exit 0");
  std::string error;
  auto recorder = OpenVideoRecorder(dir_ + "/g.mp4", RecordingKind::Mp4, 1, false, error);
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
