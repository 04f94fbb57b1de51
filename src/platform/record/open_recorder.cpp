#include "platform/record/open_recorder.h"

#include "platform/record/gif_recorder.h"
#include "platform/record/recording_kind.h"
#include "platform/record/video_recorder.h"

namespace vimba {

std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int fps, bool paced, std::string& error) {
  RecordingKind kind = RecordingKindFor(path);
  if (kind == RecordingKind::Gif) return OpenGifRecorder(path, GifDelayFor(fps), error);
  if (IsVideo(kind)) return OpenVideoRecorder(path, kind, VideoRateFor(fps), paced, error);
  error = "unknown recording kind (use a name ending in .gif, .mp4, .mkv or .webm)";
  return nullptr;
}

}  // namespace vimba
