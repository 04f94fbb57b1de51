#include "platform/record/video_recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/graph/colours.h"

extern char** environ;

namespace vimba {

namespace {

constexpr int kPaletteBytes = 1024;
constexpr int kWidth = 640;
constexpr int kHeight = 480;  // 256 entries of 32 bits, as ffmpeg's pal8 frames carry them

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The ffmpeg process and the write end of its input pipe.
class VideoRecorder final : public Recorder {
 public:
  VideoRecorder(pid_t pid, int input, std::string path)
      : pid_(pid), input_(input), path_(std::move(path)) {}
  ~VideoRecorder() override {
    std::string ignored;
    Finish(ignored);
  }

  bool AddFrame(const Picture& picture, std::string& error) override {
    if (input_ < 0) {
      error = "the recording is already finished";
      return false;
    }
    if (picture.width != kWidth || picture.height != kHeight) {
      error = "the video encoder was started for 640 x 480 frames";
      return false;
    }
    std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    if (frame_.size() != pixels + kPaletteBytes) frame_.assign(pixels + kPaletteBytes, 0);
    std::memcpy(frame_.data(), picture.indices, pixels);
    // Palette entries as 0xAARRGGBB in native (little-endian) byte order.
    std::uint8_t* palette = frame_.data() + pixels;
    const RgbPalette rgb = RegistersToRgb(picture.registers);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      palette[i * 4 + 0] = rgb[i].blue;
      palette[i * 4 + 1] = rgb[i].green;
      palette[i * 4 + 2] = rgb[i].red;
      palette[i * 4 + 3] = 0xFF;
    }
    if (!WriteAll(input_, frame_.data(), frame_.size())) {
      error = "the video encoder stopped taking frames";
      return false;
    }
    return true;
  }

  bool Finish(std::string& error) override {
    if (input_ < 0) return true;
    close(input_);  // the end of the encoder's input
    input_ = -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = "ffmpeg could not write " + path_;
    return false;
  }

 private:
  pid_t pid_;
  int input_;
  std::string path_;
  std::vector<std::uint8_t> frame_;  // reused for every frame
};

}  // namespace

bool VideoEncoderInstalled() {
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
      return true;
    }
    start = end + 1;
  }
  return false;
}

std::vector<std::string> VideoEncoderArguments(const std::string& path, RecordingKind kind,
                                               int width, int height, int rate) {
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::vector<std::string> args = {
      "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
      "-f", "rawvideo", "-pix_fmt", "pal8", "-video_size", size,
      "-framerate", std::to_string(rate), "-i", "pipe:0",
      "-vf", "scale=iw*2:ih*2:flags=neighbor"};
  if (kind == RecordingKind::WebM) {
    // VP9, constant quality; row-based threading keeps it near real time.
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "18", "-b:v", "0", "-deadline",
                             "realtime", "-cpu-used", "8", "-row-mt", "1", "-pix_fmt", "yuv420p"});
  } else {
    // H.264 at a low CRF: sharp synthetic pictures; yuv420p plays everywhere.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-tune",
                             "animation", "-pix_fmt", "yuv420p"});
  }
  // The container is named, not guessed from the name; "file:" keeps a name
  // such as "-x.mp4" or "pipe:1.mp4" a plain file name.
  const char* container = kind == RecordingKind::WebM       ? "webm"
                          : kind == RecordingKind::Matroska ? "matroska"
                                                            : "mp4";
  args.insert(args.end(), {"-f", container, "file:" + path});
  return args;
}

std::unique_ptr<Recorder> OpenVideoRecorder(const std::string& path, RecordingKind kind, int rate,
                                            std::string& error) {
  if (!VideoEncoderInstalled()) {
    error = "ffmpeg is not installed (it is needed to record video; a .gif needs nothing)";
    return nullptr;
  }
  // Make sure the file can be created before the encoder starts.
  int probe = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (probe < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  close(probe);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Its own process group: the break key typed in the terminal reaches the
  // program, which then finishes the recording; the encoder sees only the
  // end of its input.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> args = VideoEncoderArguments(path, kind, kWidth, kHeight, rate);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeFds[0]);
  if (spawned != 0) {
    close(pipeFds[1]);
    error = std::string("cannot start ffmpeg: ") + std::strerror(spawned);
    return nullptr;
  }
  // A stopped encoder shows as a failed write, not as a fatal signal.
  std::signal(SIGPIPE, SIG_IGN);
  return std::make_unique<VideoRecorder>(pid, pipeFds[1], path);
}

}  // namespace vimba
