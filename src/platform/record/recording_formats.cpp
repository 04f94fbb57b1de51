// The recording formats, one row each. A new format is its recorder and its
// row here; the unit tests then name what --record's help, the manual page
// and the completions in dist/ lack.
#include "platform/record/recording_formats.h"

#include "platform/record/gif_recorder.h"
#include "platform/record/video_recorder.h"

namespace vimba {

namespace {

// True when `path` ends in `extension` (lower case), in any case.
bool EndsWithIgnoringCase(std::string_view path, std::string_view extension) {
  if (path.size() < extension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    char c = path[path.size() - extension.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != extension[i]) return false;
  }
  return true;
}

std::unique_ptr<Recorder> OpenGif(const std::string& path, int fps, bool, std::string& error) {
  return OpenGifRecorder(path, GifDelayFor(fps), error);
}

constexpr VideoFormat kMp4{VideoCodec::H264, "mp4"};
constexpr VideoFormat kMatroska{VideoCodec::H264, "matroska"};
constexpr VideoFormat kWebM{VideoCodec::Vp9, "webm"};

template <const VideoFormat& kFormat>
std::unique_ptr<Recorder> OpenVideo(const std::string& path, int fps, bool paced,
                                    std::string& error) {
  return OpenVideoRecorder(path, kFormat, VideoRateFor(fps), paced, error);
}

constexpr RecordingFormat kFormats[] = {
    // Measured: 24 MB for the first 5000 frames, 83 s of demo; a headless
    // run without an end records as fast as it computes and fills a disk.
    {".gif", OpenGif,
     "GIF files grow by about 0.3 MB per second of demo; --frames N ends the run, or record an "
     ".mp4 video"},
    {".mp4", OpenVideo<kMp4>, {}},
    {".mkv", OpenVideo<kMatroska>, {}},
    {".webm", OpenVideo<kWebM>, {}},
};

}  // namespace

std::span<const RecordingFormat> RecordingFormats() {
  return kFormats;
}

const RecordingFormat* RecordingFormatFor(std::string_view path) {
  for (const RecordingFormat& format : kFormats) {
    if (EndsWithIgnoringCase(path, format.extension)) return &format;
  }
  return nullptr;
}

std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int fps, bool paced,
                                       std::string& error) {
  if (const RecordingFormat* format = RecordingFormatFor(path))
    return format->open(path, fps, paced, error);
  // "(use a name ending in .gif, .mp4, .mkv or .webm)"
  error = "unknown recording kind (use a name ending in ";
  for (std::size_t i = 0; i < std::size(kFormats); ++i) {
    if (i > 0) error += i + 1 == std::size(kFormats) ? " or " : ", ";
    error += kFormats[i].extension;
  }
  error += ")";
  return nullptr;
}

bool IsPngName(std::string_view path) {
  return EndsWithIgnoringCase(path, ".png");
}

}  // namespace vimba
