#include "platform/record/gif_recorder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/record/gif_lzw.h"
#include "platform/screenshot.h"

namespace vimba {

namespace {

class GifRecorder final : public Recorder {
 public:
  GifRecorder(GifFileType* gif, int delay) : gif_(gif), delay_(delay) {
    colours_ = GifMakeMapObject(256, nullptr);
  }
  ~GifRecorder() override {
    std::string ignored;
    Finish(ignored);
    GifFreeMapObject(colours_);
  }

  bool AddFrame(const Picture& picture, std::string& error) override {
    if (!gif_) return Fail("the recording is already finished", error);
    if (!started_ && !Start(picture, error)) return false;
    // Frame delay in hundredths of a second, in a graphic control extension.
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_, NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
      return GifFailure(error);
    }
    // The frame's colour registers, 6-bit DAC values expanded to 8 bits.
    for (int i = 0; i < 256; ++i) {
      colours_->Colors[i] = {ExpandDac(picture.registers[i * 3]), ExpandDac(picture.registers[i * 3 + 1]),
                             ExpandDac(picture.registers[i * 3 + 2])};
    }
    if (EGifPutImageDesc(gif_, 0, 0, picture.width, picture.height, false, colours_) != GIF_OK) {
      return GifFailure(error);
    }
    // giflib has written the image descriptor, the colour table and the
    // minimum code size; the compressed data goes in as ready sub-blocks.
    std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    lzw_.Encode(picture.indices, pixels, blocks_);
    for (std::size_t at = 0; at < blocks_.size(); at += blocks_[at] + 1u) {
      int written = at == 0 ? EGifPutCode(gif_, 8, blocks_.data()) : EGifPutCodeNext(gif_, blocks_.data() + at);
      if (written != GIF_OK) return GifFailure(error);
    }
    if (EGifPutCodeNext(gif_, nullptr) != GIF_OK) return GifFailure(error);  // block terminator
    return true;
  }

  bool Finish(std::string& error) override {
    if (!gif_) return true;
    int code = 0;
    bool ok = EGifCloseFile(gif_, &code) == GIF_OK;  // writes the trailer and closes the file
    gif_ = nullptr;
    if (!ok) error = GifErrorString(code);
    return ok;
  }

 private:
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
  bool GifFailure(std::string& error) {
    error = GifErrorString(gif_->Error);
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
  GifLzwEncoder lzw_;
  std::vector<std::uint8_t> blocks_;  // reused for every frame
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
