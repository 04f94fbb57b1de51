#include "platform/record/recording_kind.h"

#include <cmath>

namespace vimba {

namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  if (s.size() < tail.size()) return false;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = s[s.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

RecordingKind RecordingKindFor(std::string_view path) {
  if (EndsWith(path, ".gif")) return RecordingKind::Gif;
  if (EndsWith(path, ".mp4")) return RecordingKind::Mp4;
  if (EndsWith(path, ".mkv")) return RecordingKind::Matroska;
  if (EndsWith(path, ".webm")) return RecordingKind::WebM;
  return RecordingKind::Unknown;
}

bool IsPngName(std::string_view path) { return EndsWith(path, ".png"); }

int GifDelayFor(int fps) {
  int rate = fps > 0 ? fps : 60;
  int delay = static_cast<int>(std::lround(100.0 / rate));
  return delay < 2 ? 2 : delay;
}

int VideoRateFor(int fps) { return fps > 0 ? fps : 60; }

}  // namespace vimba
