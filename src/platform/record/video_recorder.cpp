#include "platform/record/video_recorder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/process/clock.h"
#include "platform/process/worker_thread.h"
#include "platform/record/encoder_log.h"
#include "platform/record/frame_room.h"
#include "platform/record/output_file.h"
#include "platform/record/peer_wait.h"
#include "platform/record/video_frame.h"

extern char** environ;

namespace vimba {

namespace {

constexpr int kRegisterBytes = 768;  // 256 triples of 6-bit DAC values
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kEncoderOutput = 3;   // the encoder's descriptor for the hidden file
constexpr int kPipeBytes = 1 << 20;  // the size asked for the pipe of frames
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;
constexpr const char* kLateError = "the video encoder did not finish in time";
// The encoder takes frames unevenly (x264 works on several at once): frames
// wait for it in a queue of about a second of its pace when a display keeps
// its rate (record/frame_room.h). A headless run computes frames faster than
// any encoder takes them and waits for it anyway; a few frames keep both busy.
constexpr std::size_t kHeadlessQueueFrames = 8;

// The path of the `ffmpeg` that the PATH leads to; empty when there is none.
std::string FindEncoder() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/ffmpeg";
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

// Starts `program` in a process group of its own, its standard input the
// pipe's `input`, its descriptor 3 the file `output`, its standard error
// `log`, to die with this process. The child runs async-signal-safe calls
// only (the process may have threads).
pid_t StartEncoder(const std::string& program, std::vector<std::string>& args, int input, int output,
                   int log, std::string& error) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the program died before the line above
    // Out of the way first, so that neither lands on the other's number.
    int in = fcntl(input, F_DUPFD, 10);
    int out = fcntl(output, F_DUPFD, 10);
    int said = fcntl(log, F_DUPFD, 10);
    if (in < 0 || out < 0 || said < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, kEncoderOutput) < 0 ||
        dup2(said, STDERR_FILENO) < 0) {
      _exit(127);
    }
    close(in);
    close(out);
    close(said);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &standard, nullptr);  // the program ignores it; the encoder need not
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  if (pid < 0) {
    error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
    return -1;
  }
  setpgid(pid, pid);  // from this side too, so the group exists from now on
  return pid;
}

void Sleep10Ms() {
  timespec pause{0, 10'000'000};
  nanosleep(&pause, nullptr);  // a signal may cut it short
}

// The ffmpeg process, the write end of its input pipe and the file it
// writes. Frames go to the encoder from a thread of their own through a
// queue as long as the encoder's pace allows (record/frame_room.h), so that
// its uneven pace never holds up a frame while the queue has room; when it is
// full, the program waits for the encoder (record/peer_wait.h) and, if it
// paces a display, says so once.
class VideoRecorder final : public Recorder {
 public:
  VideoRecorder(std::shared_ptr<OutputFile> file, std::unique_ptr<EncoderLog> log, pid_t pid, int input, bool paced)
      : Recorder(std::move(file)),
        log_(std::move(log)),
        pid_(pid),
        input_(input),
        paced_(paced),
        room_(kPixels + kRegisterBytes, paced ? SIZE_MAX : kHeadlessQueueFrames),
        writer_(StartWorkerThread([this] { Write(); })) {}
  ~VideoRecorder() override { Discard(); }

  bool AddFrame(const Picture& picture, std::string& error) override {
    if (input_ < 0) {
      error = "the recording is already finished";
      return false;
    }
    if (picture.width != kWidth || picture.height != kHeight) {
      error = "the video encoder was started for 640 x 480 frames";
      return false;
    }
    std::vector<std::uint8_t> frame = SpareFrame();
    Pack(picture, frame);
    std::unique_lock<std::mutex> lock(mutex_);
    WaitEnd end = WaitEnd::Room;
    if (!failed_ && Waiting() >= room_.Frames()) {
      // Said once the encoder has shown its pace: an encoder that starts
      // is not one slower than the animation.
      if (paced_ && !saidWaiting_ && room_.PaceKnown()) {
        std::fputs("vimba: the video encoder is slower than the animation, which waits for it\n", stderr);
        saidWaiting_ = true;
      }
      end = WaitForRoom(Queue(lock));
    }
    if (failed_ || end == WaitEnd::Stalled) {
      lock.unlock();
      error = end == WaitEnd::Stalled ? StalledError() : StoppedError();
      return false;
    }
    queued_.push_back(std::move(frame));
    room_.Gave(NowNs());
    changed_.notify_all();
    lock.unlock();
    log_->Drain();  // the encoder never waits for room to say something
    return true;
  }

  bool Finish(std::string& error) override {
    if (input_ < 0) return false;
    const WaitEnd fed = Drain();
    StopWriter();
    close(input_);  // the end of the encoder's input
    input_ = -1;
    if (fed != WaitEnd::Done) {
      error = fed == WaitEnd::Stalled ? StalledError()
              : fed == WaitEnd::Late  ? std::string(kLateError)
                                      : StoppedError();
      EndEncoder();
      DropFile();
      return false;
    }
    int status = 0;
    if (!WaitForEncoder(status)) {
      error = kLateError;
      DropFile();
      return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      error = EncoderFailure("ffmpeg could not make the video", *log_, File().Descriptor());
      DropFile();
      return false;
    }
    return PutFileInPlace(error);
  }

  void Discard() override {
    StopWriter();
    if (input_ >= 0) close(input_);
    input_ = -1;
    EndEncoder();
    DropFile();
  }

 private:
  std::string StoppedError() {
    return EncoderFailure("the video encoder stopped taking frames", *log_, File().Descriptor());
  }
  std::string StalledError() {
    return EncoderFailure("the video encoder stalled (it " + TookNothingWords() + ")", *log_, File().Descriptor());
  }

  // Frames given to the writer and not yet all in the encoder's pipe.
  std::size_t Waiting() const { return queued_.size() + (writing_ ? 1 : 0); }

  // The queue as the waits see it; `lock` holds mutex_.
  PeerQueue Queue(std::unique_lock<std::mutex>& lock) {
    return {lock, changed_, room_, [this] { return Waiting(); }, [this] { return failed_; },
            [this] { log_->Drain(); }};
  }

  // A frame's buffer: one the writer is done with, or a new one.
  std::vector<std::uint8_t> SpareFrame() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return {};
    std::vector<std::uint8_t> frame = std::move(spare_.back());
    spare_.pop_back();
    return frame;
  }

  // A queued frame: its indices, then its colour registers. The writer
  // makes the encoder's frame of it (video_frame.h), six times the size.
  static void Pack(const Picture& picture, std::vector<std::uint8_t>& frame) {
    frame.resize(kPixels + kRegisterBytes);
    std::memcpy(frame.data(), picture.indices, kPixels);
    std::memcpy(frame.data() + kPixels, picture.registers, kRegisterBytes);
  }

  // The writer thread: the queued frames to the encoder, oldest first.
  void Write() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (queued_.empty() && !stop_) room_.RanDry();
      changed_.wait(lock, [&] { return stop_ || !queued_.empty(); });
      if (stop_) return;
      std::vector<std::uint8_t> frame = std::move(queued_.front());
      queued_.pop_front();
      writing_ = true;
      lock.unlock();
      yuv_.resize(DoubledYuvBytes(kWidth, kHeight));
      DoubledYuv420(frame.data(), kWidth, kHeight, frame.data() + kPixels, yuv_.data());
      const bool fed = Feed(yuv_.data(), yuv_.size());
      lock.lock();
      writing_ = false;
      spare_.push_back(std::move(frame));
      if (fed) room_.Took(NowNs());
      if (!fed) failed_ = true;
      changed_.notify_all();
      if (failed_) return;
    }
  }

  // Writes all of `data` to the encoder, which may take its time, until the
  // writer is stopped.
  bool Feed(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
      ssize_t n = write(input_, data, size);
      if (n > 0) {
        data += n;
        size -= static_cast<std::size_t>(n);
        if (size > 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          room_.Moved(NowNs());
        }
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;  // the encoder is gone
      if (stopping_.load()) return false;
      pollfd room{input_, POLLOUT, 0};
      poll(&room, 1, 100);
    }
    return true;
  }

  // Waits until every queued frame is written: Done, or why not.
  WaitEnd Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    return WaitForPeer(Queue(lock), grace_);
  }

  void StopWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      stopping_.store(true);
      changed_.notify_all();
    }
    if (writer_.joinable()) writer_.join();
  }

  // Waits for the encoder to exit; false when it had to be killed.
  bool WaitForEncoder(int& status) {
    bool exited = false;
    while (pid_ > 0 && !exited) {
      // Not reaped yet: its process group stays its own until the kill of
      // what it left in it.
      siginfo_t info{};
      const int seen = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
      if (seen == 0 && info.si_pid == pid_) {
        exited = true;
        break;
      }
      if (seen != 0 && errno != EINTR) break;
      if (!grace_.Left()) break;
      Sleep10Ms();
    }
    if (exited) {
      kill(-pid_, SIGKILL);  // anything it left in its group
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      pid_ = -1;
      return true;
    }
    EndEncoder();
    return false;
  }

  // Kills the encoder's process group and reaps the encoder. A killed
  // encoder ends at once, but not while the kernel holds it in a disk wait
  // (a dead disk or network mount): the run waits no more than 2 s for it,
  // so that a signal is still heard; it ends with its wait.
  void EndEncoder() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGKILL);
    int ignored = 0;
    for (int look = 0; look < 200; ++look) {
      const pid_t done = waitpid(pid_, &ignored, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      Sleep10Ms();
    }
    pid_ = -1;
  }

  std::unique_ptr<EncoderLog> log_;  // read by the main thread only
  pid_t pid_;
  int input_;
  Grace grace_;  // the main thread's only
  const bool paced_;
  bool saidWaiting_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  FrameRoom room_;                                // how many frames may wait; under mutex_
  std::deque<std::vector<std::uint8_t>> queued_;  // frames for the encoder, oldest first
  std::vector<std::vector<std::uint8_t>> spare_;  // written frames' buffers, for reuse
  std::vector<std::uint8_t> yuv_;                 // the writer's frame for the encoder
  bool writing_ = false;  // the writer holds a frame it has not finished writing
  bool failed_ = false;   // the encoder stopped taking frames
  bool stop_ = false;
  std::atomic<bool> stopping_{false};  // stop_, for the writer in the middle of a frame
  std::thread writer_;                 // last: it starts once the rest is ready
};

}  // namespace

bool VideoEncoderInstalled() { return !FindEncoder().empty(); }

int VideoRateFor(int fps) { return fps > 0 ? fps : 60; }

std::vector<std::string> VideoEncoderArguments(const VideoFormat& format, int width, int height, int rate) {
  std::string size = std::to_string(2 * width) + "x" + std::to_string(2 * height);
  std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                   "-f", "rawvideo", "-pix_fmt", "yuv420p", "-video_size", size,
                                   "-framerate", std::to_string(rate), "-i", "pipe:0"};
  if (format.codec == VideoCodec::Vp9) {
    // VP9, constant quality; row-based threading keeps it near real time.
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "18", "-b:v", "0", "-deadline",
                             "realtime", "-cpu-used", "8", "-row-mt", "1", "-pix_fmt", "yuv420p"});
  } else {
    // H.264 at a low CRF: sharp synthetic pictures; yuv420p plays everywhere.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-pix_fmt", "yuv420p"});
  }
  // The container is named, not guessed from a name. The file is the one
  // behind descriptor 3, opened anew so ffmpeg can seek in it (an MP4's
  // index is written last).
  args.insert(args.end(), {"-f", format.container, "file:/proc/self/fd/" + std::to_string(kEncoderOutput)});
  return args;
}

std::unique_ptr<Recorder> OpenVideoRecorder(const std::string& path, const VideoFormat& format, int rate,
                                            bool paced, std::string& error) {
  std::string encoder = FindEncoder();
  if (encoder.empty()) {
    error = "ffmpeg is not installed (it is needed to record video; a .gif needs nothing)";
    return nullptr;
  }
  auto file = Recorder::CreateFile(path, error);
  if (!file) return nullptr;

  auto log = std::make_unique<EncoderLog>();
  if (!log->Open(error)) return nullptr;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  // A frame is 1.8 MB: a pipe of 1 MB (the usual most, where the system
  // allows it) moves it in two writes rather than some thirty of 64 KB.
  fcntl(pipeFds[1], F_SETPIPE_SZ, kPipeBytes);
  std::vector<std::string> args = VideoEncoderArguments(format, kWidth, kHeight, rate);
  pid_t pid = StartEncoder(encoder, args, pipeFds[0], file->Descriptor(), log->WriteEnd(), error);
  close(pipeFds[0]);
  log->CloseWriteEnd();
  if (pid < 0) {
    close(pipeFds[1]);
    return nullptr;
  }
  // The program's end never blocks: an encoder that stops reading is noticed.
  fcntl(pipeFds[1], F_SETFL, fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  return std::make_unique<VideoRecorder>(std::move(file), std::move(log), pid, pipeFds[1], paced);
}

}  // namespace vimba
