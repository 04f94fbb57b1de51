#include "platform/record/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>
#include <cerrno>
#include <cstring>

#include "platform/record/gif_pipeline.h"
#include "platform/screenshot.h"

namespace vimba {

namespace {

class GifRecorder final : public Recorder {
 public:
  GifRecorder(GifFileType* gif, int delay)
      : gif_(gif),
        colours_(GifMakeMapObject(256, nullptr)),
        delay_(delay),
        pipeline_(Workers(), [this](const CompressedFrame& frame) { return WriteFrame(frame); }) {}
  ~GifRecorder() override {
    std::string ignored;
    Finish(ignored);
    GifFreeMapObject(colours_);
  }

  bool AddFrame(const Picture& picture, std::string& error) override {
    if (!gif_) return Fail("the recording is already finished", error);
    if (!started_ && !Start(picture, error)) return false;
    if (!pipeline_.Add(picture)) return Fail(writeError_.c_str(), error);
    return true;
  }

  bool Finish(std::string& error) override {
    if (!gif_) return true;
    bool ok = pipeline_.Drain();  // every frame made so far goes into the file
    if (!ok) error = writeError_;
    int code = 0;
    bool closed = EGifCloseFile(gif_, &code) == GIF_OK;  // writes the trailer and closes the file
    gif_ = nullptr;
    if (ok && !closed) error = GifErrorString(code);
    return ok && closed;
  }

 private:
  // Compression runs on the other processors; the program's own thread
  // computes frames and writes the compressed ones.
  static int Workers() {
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min(n, 8u));
  }

  bool Start(const Picture& picture, std::string& error) {
    EGifSetGifVersion(gif_, true);  // GIF89a: delays and looping
    if (EGifPutScreenDesc(gif_, picture.width, picture.height, 8, 0, nullptr) != GIF_OK) {
      return GifFailure(error);
    }
    // The NETSCAPE2.0 application extension: loop for ever.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
      return GifFailure(error);
    }
    started_ = true;
    return true;
  }

  // Writes one compressed frame: its delay, its colour table, its image.
  bool WriteFrame(const CompressedFrame& frame) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
      return WriteFailure();
    }
    // The frame's colour registers, 6-bit DAC values expanded to 8 bits.
    for (int i = 0; i < 256; ++i) {
      colours_->Colors[i] = {ExpandDac(frame.registers[static_cast<std::size_t>(i) * 3]),
                             ExpandDac(frame.registers[static_cast<std::size_t>(i) * 3 + 1]),
                             ExpandDac(frame.registers[static_cast<std::size_t>(i) * 3 + 2])};
    }
    if (EGifPutImageDesc(gif_, 0, 0, frame.width, frame.height, false, colours_) != GIF_OK) {
      return WriteFailure();
    }
    // giflib has written the image descriptor, the colour table and the
    // minimum code size; the compressed data goes in as ready sub-blocks.
    const std::vector<std::uint8_t>& blocks = frame.blocks;
    for (std::size_t at = 0; at < blocks.size(); at += blocks[at] + 1u) {
      int written = at == 0 ? EGifPutCode(gif_, 8, blocks.data()) : EGifPutCodeNext(gif_, blocks.data() + at);
      if (written != GIF_OK) return WriteFailure();
    }
    if (EGifPutCodeNext(gif_, nullptr) != GIF_OK) return WriteFailure();  // block terminator
    return true;
  }

  bool GifFailure(std::string& error) {
    error = GifErrorString(gif_->Error);
    return false;
  }
  bool WriteFailure() {
    writeError_ = GifErrorString(gif_->Error);
    return false;
  }
  static bool Fail(const char* why, std::string& error) {
    error = why;
    return false;
  }

  GifFileType* gif_;
  ColorMapObject* colours_;
  int delay_;
  bool started_ = false;
  std::string writeError_ = "cannot write the file";
  GifPipeline pipeline_;  // last: its workers stop before the rest goes
};

}  // namespace

std::unique_ptr<Recorder> OpenGifRecorder(const std::string& path, int delay, std::string& error) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  int code = 0;
  GifFileType* gif = EGifOpenFileHandle(fd, &code);
  if (!gif) {
    error = GifErrorString(code);
    close(fd);
    return nullptr;
  }
  return std::make_unique<GifRecorder>(gif, delay);
}

}  // namespace vimba
