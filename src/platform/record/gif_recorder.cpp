#include "platform/record/gif_recorder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/graph/colours.h"
#include "platform/record/gif_pipeline.h"
#include "platform/record/output_file.h"

namespace vimba {

namespace {

// The file behind giflib. Its output (a length byte and up to 255 bytes at a
// time) is gathered here and written a megabyte at a time, so a frame costs
// one system call or none rather than dozens. The file itself is the
// recording's hidden output file.
class FileSink {
 public:
  explicit FileSink(OutputFile& file) : file_(file) { buffer_.reserve(kSize); }
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // giflib's output function; a short count tells giflib the write failed.
  static int Write(GifFileType* gif, const GifByteType* data, int length) {
    auto* sink = static_cast<FileSink*>(gif->UserData);
    return sink->Append(data, static_cast<std::size_t>(length)) ? length : 0;
  }

  // Writes what is gathered. False (with the reason) when any write failed.
  bool Flush() {
    const std::uint8_t* at = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0 && error_.empty()) {
      ssize_t written = write(file_.Descriptor(), at, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error_ = written < 0 ? std::strerror(errno) : "cannot write the file";
        break;
      }
      at += written;
      left -= static_cast<std::size_t>(written);
    }
    buffer_.clear();
    return error_.empty();
  }

  const std::string& error() const { return error_; }

 private:
  static constexpr std::size_t kSize = 1 << 20;

  bool Append(const std::uint8_t* data, std::size_t length) {
    if (!error_.empty() || file_.Descriptor() < 0) return false;
    if (buffer_.size() + length > kSize && !Flush()) return false;
    buffer_.insert(buffer_.end(), data, data + length);
    return true;
  }

  OutputFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::string error_;
};

class GifRecorder final : public Recorder {
 public:
  GifRecorder(std::unique_ptr<OutputFile> file, std::unique_ptr<FileSink> sink, GifFileType* gif, int delay)
      : Recorder(std::move(file)),
        sink_(std::move(sink)),
        gif_(gif),
        delay_(delay),
        pipeline_(Workers(), [this](const CompressedFrame& frame) { return WriteFrame(frame); }) {}
  ~GifRecorder() override {
    Discard();
    for (ColorMapObject* table : tables_) GifFreeMapObject(table);
  }

  bool AddFrame(const Picture& picture, std::string& error) override {
    if (!gif_) return Fail("the recording is already finished", error);
    if (!started_ && !Start(picture, error)) return false;
    if (!pipeline_.Add(picture)) return Fail(writeError_.c_str(), error);
    return true;
  }

  bool Finish(std::string& error) override {
    if (!gif_) return false;
    bool ok = pipeline_.Drain();  // every frame made so far goes into the file
    if (!ok) error = writeError_;
    int code = 0;
    bool closed = EGifCloseFile(gif_, &code) == GIF_OK;  // writes the trailer
    gif_ = nullptr;
    bool written = sink_->Flush();  // the rest of the buffer
    if (ok && !written) {
      error = sink_->error();
    } else if (ok && !closed) {
      error = GifErrorString(code);
    }
    if (!ok || !closed || !written) {
      DropFile();
      return false;
    }
    return PutFileInPlace(error);
  }

  void Discard() override {
    if (gif_) {
      pipeline_.Drain();  // the workers stop; what they write goes nowhere
      int code = 0;
      EGifCloseFile(gif_, &code);
      gif_ = nullptr;
    }
    DropFile();
  }

 private:
  // One compressing worker per processor; the workers also write the
  // compressed frames. The program's own thread only computes frames and
  // hands them over.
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

  // Writes one compressed frame: its delay, its transparent index, its
  // colour table, its image. The image stays when the next one is drawn
  // over it, so the next frame's rectangle and transparent pixels show it.
  bool WriteFrame(const CompressedFrame& frame) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_,
                                 frame.transparent >= 0 ? frame.transparent : NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
      return WriteFailure();
    }
    // The frame's colours, 6-bit DAC values expanded to 8 bits; the rest of
    // the table (a power of two long) black.
    ColorMapObject* table = Table(frame.tableBits);
    if (!table) return WriteFailure();
    for (std::size_t i = 0; i < static_cast<std::size_t>(table->ColorCount); ++i) {
      const std::array<std::uint8_t, 3> dac = i < frame.colours.size() ? frame.colours[i] : std::array<std::uint8_t, 3>{};
      table->Colors[i] = {ExpandDac(dac[0]), ExpandDac(dac[1]), ExpandDac(dac[2])};
    }
    if (EGifPutImageDesc(gif_, frame.left, frame.top, frame.width, frame.height, false, table) != GIF_OK) {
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

  // A colour table of 2^bits entries (bits 1..8), made once.
  ColorMapObject* Table(int bits) {
    auto& table = tables_[static_cast<std::size_t>(std::clamp(bits, 1, 8) - 1)];
    if (!table) table = GifMakeMapObject(1 << std::clamp(bits, 1, 8), nullptr);
    return table;
  }

  bool GifFailure(std::string& error) {
    error = GifErrorString(gif_->Error);
    return false;
  }
  bool WriteFailure() {
    writeError_ = sink_->error().empty() ? GifErrorString(gif_->Error) : sink_->error();
    return false;
  }
  static bool Fail(const char* why, std::string& error) {
    error = why;
    return false;
  }

  std::unique_ptr<FileSink> sink_;
  GifFileType* gif_;
  std::array<ColorMapObject*, 8> tables_{};  // colour tables of 2, 4, ... 256 entries
  int delay_;
  bool started_ = false;
  std::string writeError_ = "cannot write the file";
  GifPipeline pipeline_;  // last: its workers stop before the rest goes
};

}  // namespace

int GifDelayFor(int fps) {
  int rate = fps > 0 ? fps : 60;
  int delay = static_cast<int>(std::lround(100.0 / rate));
  return delay < 2 ? 2 : delay;
}

std::unique_ptr<Recorder> OpenGifRecorder(const std::string& path, int delay, std::string& error) {
  auto file = Recorder::CreateFile(path, error);
  if (!file) return nullptr;
  auto sink = std::make_unique<FileSink>(*file);
  int code = 0;
  GifFileType* gif = EGifOpen(sink.get(), FileSink::Write, &code);
  if (!gif) {
    error = GifErrorString(code);
    return nullptr;
  }
  return std::make_unique<GifRecorder>(std::move(file), std::move(sink), gif, delay);
}

}  // namespace vimba
