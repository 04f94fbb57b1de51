#include "platform/record/run_recording.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/graph/graph_setup.h"
#include "platform/record/open_recorder.h"
#include "platform/services/exit_hooks.h"

namespace vimba {

namespace {

std::unique_ptr<Recorder> recorder;
std::string recordingPath;
std::uint64_t framesRecorded = 0;

void Report(const std::string& error) {
  std::fprintf(stderr, "vimba: %s: recording failed: %s\n", recordingPath.c_str(), error.c_str());
  MarkOutputFailed();
}

// Records each shown frame. A failure is reported once on standard error, the
// recording stops, and the program's exit status becomes 2 instead of 0.
class RecordingObserver final : public FrameObserver {
 public:
  void OnFrame(const Picture& picture, std::uint64_t) override {
    if (!recorder) return;
    std::string error;
    ++framesRecorded;
    if (!recorder->AddFrame(picture, error)) {
      Report(error);
      std::string ignored;
      recorder->Finish(ignored);
      recorder.reset();
    }
  }
};

RecordingObserver observer;

}  // namespace

bool StartRecording(const std::string& path, int fps, std::string& error) {
  recorder = OpenRecorder(path, fps, error);
  if (!recorder) return false;
  recordingPath = path;
  AddFrameObserver(&observer);
  AddExitHook(FinishRecording);
  return true;
}

void FinishRecording() {
  if (!recorder) return;
  std::string error;
  bool finished = recorder->Finish(error);
  recorder.reset();
  if (framesRecorded == 0) {
    // No frame was shown (graphics never opened): no file is better than an
    // empty one that players refuse.
    std::remove(recordingPath.c_str());
    return;
  }
  if (!finished) Report(error);
}

}  // namespace vimba
