// Opens the recorder that a recording's file name asks for.
#pragma once

#include <memory>
#include <string>

#include "platform/record/recorder.h"

namespace vimba {

// Null with a reason when the kind is unknown, the file cannot be made or
// (for video) no encoder is installed. `fps` is the run's frame rate;
// `paced` says that a display keeps it (a headless run computes frames as
// fast as it can).
std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int fps, bool paced, std::string& error);

}  // namespace vimba
