#include "platform/record/recorder.h"

#include <cmath>

#include "platform/record/gif_recorder.h"
#include "platform/record/video_recorder.h"

namespace vimba {

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = s[s.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

RecordingKind RecordingKindFor(const std::string& path) {
  if (EndsWith(path, ".gif")) return RecordingKind::Gif;
  if (EndsWith(path, ".mp4") || EndsWith(path, ".mkv") || EndsWith(path, ".webm")) {
    return RecordingKind::Video;
  }
  return RecordingKind::Unknown;
}

int GifDelayFor(int fps) {
  int rate = fps > 0 ? fps : 60;
  int delay = static_cast<int>(std::lround(100.0 / rate));
  return delay < 2 ? 2 : delay;
}

int VideoRateFor(int fps) { return fps > 0 ? fps : 60; }

std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int fps, std::string& error) {
  switch (RecordingKindFor(path)) {
    case RecordingKind::Gif:
      return OpenGifRecorder(path, GifDelayFor(fps), error);
    case RecordingKind::Video:
      return OpenVideoRecorder(path, VideoRateFor(fps), error);
    case RecordingKind::Unknown:
      break;
  }
  error = "unknown recording kind (use a name ending in .gif, .mp4, .mkv or .webm)";
  return nullptr;
}

}  // namespace vimba
