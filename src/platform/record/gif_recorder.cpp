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
#include "platform/record/frame_room.h"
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

// The file being written: the hidden output file, the sink behind giflib,
// giflib's handle and the colour tables. The recorder and the pipeline's
// write function share it: a worker stuck in a write that the disk never
// finishes may outlive the recorder, and the file (its descriptor) goes with
// the last of them, never under the worker's feet.
struct GifFile {
  GifFile(std::shared_ptr<OutputFile> file, GifFileType* handle, int frameDelay)
      : output(std::move(file)), sink(*output), gif(handle), delay(frameDelay) {}
  ~GifFile() {
    if (gif) {
      int code = 0;
      EGifCloseFile(gif, &code);  // its trailer stays in the sink's buffer
    }
    for (ColorMapObject* table : tables) GifFreeMapObject(table);
  }
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;

  // Writes one compressed frame: its delay, its transparent index, its
  // colour table, its image. The image stays when the next one is drawn
  // over it, so the next frame's rectangle and transparent pixels show it.
  bool WriteFrame(const CompressedFrame& frame) {
    GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay,
                                 frame.transparent >= 0 ? frame.transparent : NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) {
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
    if (EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, table) != GIF_OK) {
      return WriteFailure();
    }
    // giflib has written the image descriptor, the colour table and the
    // minimum code size; the compressed data goes in as ready sub-blocks.
    const std::vector<std::uint8_t>& blocks = frame.blocks;
    for (std::size_t at = 0; at < blocks.size(); at += blocks[at] + 1u) {
      int written = at == 0 ? EGifPutCode(gif, 8, blocks.data()) : EGifPutCodeNext(gif, blocks.data() + at);
      if (written != GIF_OK) return WriteFailure();
    }
    if (EGifPutCodeNext(gif, nullptr) != GIF_OK) return WriteFailure();  // block terminator
    return true;
  }

  // A colour table of 2^bits entries (bits 1..8), made once.
  ColorMapObject* Table(int bits) {
    auto& table = tables[static_cast<std::size_t>(std::clamp(bits, 1, 8) - 1)];
    if (!table) table = GifMakeMapObject(1 << std::clamp(bits, 1, 8), nullptr);
    return table;
  }

  bool WriteFailure() {
    writeError = sink.error().empty() ? GifErrorString(gif->Error) : sink.error();
    return false;
  }

  std::shared_ptr<OutputFile> output;  // shared with the recorder
  FileSink sink;                       // writes to `output`
  GifFileType* gif;
  std::array<ColorMapObject*, 8> tables{};  // colour tables of 2, 4, ... 256 entries
  int delay;
  std::string writeError = "cannot write the file";  // set by the writing worker
};

class GifRecorder final : public Recorder {
 public:
  explicit GifRecorder(const std::shared_ptr<GifFile>& file)
      : Recorder(file->output),
        file_(file),
        pipeline_(Workers(), [file](const CompressedFrame& frame) { return file->WriteFrame(frame); }) {}
  ~GifRecorder() override { Discard(); }

  bool AddFrame(const Picture& picture, std::string& error) override {
    if (!file_) return Fail("the recording is already finished", error);
    if (!started_ && !Start(picture, error)) return false;
    if (!pipeline_.Add(picture)) return Fail(pipeline_.Stalled() ? StalledWords() : file_->writeError, error);
    return true;
  }

  bool Finish(std::string& error) override {
    if (!file_) return false;
    const WaitEnd end = pipeline_.Drain();  // every frame made so far goes into the file
    if (end != WaitEnd::Done) {
      error = end == WaitEnd::Stalled ? StalledWords()
              : end == WaitEnd::Late  ? std::string("the disk did not take the rest in time")
                                      : file_->writeError;
      file_.reset();  // a worker still writing keeps the file until it is back
      DropFile();
      return false;
    }
    int code = 0;
    bool closed = EGifCloseFile(file_->gif, &code) == GIF_OK;  // writes the trailer
    file_->gif = nullptr;
    bool written = file_->sink.Flush();  // the rest of the buffer
    bool ok = closed && written;
    if (!written) {
      error = file_->sink.error();
    } else if (!closed) {
      error = GifErrorString(code);
    }
    file_.reset();
    if (!ok) {
      DropFile();
      return false;
    }
    return PutFileInPlace(error);
  }

  void Discard() override {
    if (!file_) return;
    pipeline_.Abandon();  // the workers stop; what they wrote goes nowhere
    file_.reset();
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

  static std::string StalledWords() { return "the disk stalled (it " + TookNothingWords() + ")"; }

  bool Start(const Picture& picture, std::string& error) {
    GifFileType* gif = file_->gif;
    EGifSetGifVersion(gif, true);  // GIF89a: delays and looping
    if (EGifPutScreenDesc(gif, picture.width, picture.height, 8, 0, nullptr) != GIF_OK) {
      return Fail(GifErrorString(gif->Error), error);
    }
    // The NETSCAPE2.0 application extension: loop for ever.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) != GIF_OK ||
        EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) != GIF_OK ||
        EGifPutExtensionTrailer(gif) != GIF_OK) {
      return Fail(GifErrorString(gif->Error), error);
    }
    started_ = true;
    return true;
  }

  static bool Fail(const std::string& why, std::string& error) {
    error = why;
    return false;
  }

  std::shared_ptr<GifFile> file_;  // null once finished or dropped
  bool started_ = false;
  GifPipeline pipeline_;  // last: its workers stop before the rest goes
};

}  // namespace

int GifDelayFor(int fps) {
  int rate = fps > 0 ? fps : 60;
  int delay = static_cast<int>(std::lround(100.0 / rate));
  return delay < 2 ? 2 : delay;
}

std::unique_ptr<Recorder> OpenGifRecorder(const std::string& path, int delay, std::string& error) {
  auto output = Recorder::CreateFile(path, error);
  if (!output) return nullptr;
  auto file = std::make_shared<GifFile>(std::move(output), nullptr, delay);
  int code = 0;
  file->gif = EGifOpen(&file->sink, FileSink::Write, &code);
  if (!file->gif) {
    error = GifErrorString(code);
    return nullptr;
  }
  return std::make_unique<GifRecorder>(file);
}

}  // namespace vimba
