// The web page records nothing: a browser has its own screen capture, and the
// page has no file to write.
#include "platform/record/recording.h"

namespace vimba {

bool StartRecording(const std::string&, int, std::string& error) {
  error = "recording is not available in the web page";
  return false;
}

void RecordFrame(const Picture&) {}

void FinishRecording() {}

}  // namespace vimba
