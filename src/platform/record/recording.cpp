#include "platform/record/recording.h"

#include <cstdio>
#include <memory>

#include "platform/record/recorder.h"
#include "platform/system.h"

namespace vimba {

namespace {

std::unique_ptr<Recorder> recorder;
std::string recordingPath;

void Report(const std::string& error) {
  std::fprintf(stderr, "vimba: %s: recording failed: %s\n", recordingPath.c_str(), error.c_str());
  MarkOutputFailed();
}

}  // namespace

bool StartRecording(const std::string& path, int fps, std::string& error) {
  recorder = OpenRecorder(path, fps, error);
  if (!recorder) return false;
  recordingPath = path;
  AddExitHook(FinishRecording);
  return true;
}

void RecordFrame(const Picture& picture) {
  if (!recorder) return;
  std::string error;
  if (!recorder->AddFrame(picture, error)) {
    Report(error);
    std::string ignored;
    recorder->Finish(ignored);
    recorder.reset();
  }
}

void FinishRecording() {
  if (!recorder) return;
  std::string error;
  if (!recorder->Finish(error)) Report(error);
  recorder.reset();
}

}  // namespace vimba
