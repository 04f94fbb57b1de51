// The run's recording (--record): opened before the animation starts, fed
// every frame the graphics library shows, and finished on every way out,
// normal or fatal, so the file is always complete with the frames made so far.
// A run that shows no frame at all leaves no file.
#pragma once

#include <string>

#include "platform/graph/display.h"

namespace vimba {

// Opens the recording. False with a reason when it cannot be made.
bool StartRecording(const std::string& path, int fps, std::string& error);

// Records one shown frame. A failure is reported once on standard error, the
// recording stops, and the program's exit status becomes 2 instead of 0.
void RecordFrame(const Picture& picture);

// Completes the file. Runs as an exit hook; later calls do nothing.
void FinishRecording();

}  // namespace vimba
