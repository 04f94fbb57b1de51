#include "platform/record/run_recording.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/graph/graph_setup.h"
#include "platform/process/exit_hooks.h"
#include "platform/process/quoted.h"
#include "platform/record/recording_formats.h"

namespace vimba {

namespace {

std::unique_ptr<Recorder> recorder;
std::string recordingPath;
std::uint64_t framesRecorded = 0;
std::uint64_t bytesRecorded = 0;  // kept when the recorder goes

// Says why the recording failed and what is left under its name; the exit
// status becomes 2 instead of 0.
void Report(const std::string& error, bool replaced) {
  std::fprintf(stderr, "vimba: %s: recording failed: %s; %s\n", Quoted(recordingPath).c_str(), error.c_str(),
               replaced ? "the file that was there is left as it was" : "no file was made");
  MarkOutputFailed();
}

// Records each shown frame. A failure is reported once on standard error and
// the recording stops.
class RecordingObserver final : public FrameObserver {
 public:
  void OnFrame(const Picture& picture, std::uint64_t) override {
    if (!recorder) return;
    std::string error;
    // Counted once in the queue: the program may end while the frame waits
    // for room (an X server lost while the display is served), and the
    // line then names the frames the file holds.
    if (recorder->AddFrame(picture, error)) {
      ++framesRecorded;
    } else {
      bool replaced = recorder->ReplacesAFile();
      recorder->Discard();
      recorder.reset();
      Report(error, replaced);
    }
  }
};

RecordingObserver observer;

}  // namespace

bool StartRecording(const std::string& path, int fps, bool paced, std::string& error) {
  recorder = OpenRecorder(path, fps, paced, error);
  if (!recorder) return false;
  recordingPath = path;
  AddFrameObserver(&observer);
  AddExitHook(FinishRecording);
  return true;
}

void FinishRecording() {
  if (!recorder) return;
  bytesRecorded = recorder->Bytes();
  if (framesRecorded == 0) {
    // No frame was shown (graphics never opened): whatever had the name keeps
    // it, and a new name stays free; no file is better than an empty one.
    recorder->Discard();
    recorder.reset();
    return;
  }
  std::string error;
  bool replaced = recorder->ReplacesAFile();
  bool finished = recorder->Finish(error);
  recorder.reset();
  if (!finished) {
    Report(error, replaced);
    return;
  }
  // The complete file's size, as it now stands under its name.
  struct stat info {};
  if (stat(recordingPath.c_str(), &info) == 0) bytesRecorded = static_cast<std::uint64_t>(info.st_size);
  std::fputs(RecordedLine(framesRecorded, recordingPath, bytesRecorded).c_str(), stderr);
}

bool RecordingInProgress() { return recorder != nullptr; }

std::string RecordedLine(std::uint64_t frames, const std::string& path, std::uint64_t bytes) {
  char size[32];
  if (bytes >= 1000000) {
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / 1e6);
  } else {
    std::snprintf(size, sizeof size, "%llu KB", static_cast<unsigned long long>((bytes + 999) / 1000));
  }
  return "vimba: recorded " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") + " to " + Quoted(path) +
         " (" + size + ")\n";
}

std::uint64_t RecordingBytes() { return recorder ? recorder->Bytes() : bytesRecorded; }

}  // namespace vimba
