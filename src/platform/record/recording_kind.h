// What an output file's name asks for: the one place that reads the names'
// extensions, without regard to case (x.GIF is a GIF, x.WEBM a WebM video,
// x.PNG a screenshot's name).
#pragma once

#include <string_view>

namespace vimba {

enum class RecordingKind { Unknown, Gif, Mp4, Matroska, WebM };

RecordingKind RecordingKindFor(std::string_view path);

// True when `path` names a PNG file, the only kind of screenshot.
bool IsPngName(std::string_view path);

// True for the kinds that ffmpeg makes.
constexpr bool IsVideo(RecordingKind kind) {
  return kind == RecordingKind::Mp4 || kind == RecordingKind::Matroska || kind == RecordingKind::WebM;
}

// The nearest GIF frame delay of at least 2 hundredths of a second to the
// frame period of `fps` (0 counts as 60): browsers slow down shorter delays.
int GifDelayFor(int fps);

// The video frame rate for `fps`: the run's rate, 60 when unpaced.
int VideoRateFor(int fps);

}  // namespace vimba
