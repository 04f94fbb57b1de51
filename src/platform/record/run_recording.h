// The run's recording (--record): opened before the animation starts, fed
// every frame the graphics library shows (a frame observer), and finished on
// every way out, normal or fatal, so the file is always complete with the
// frames made so far. A run that shows no frame at all leaves no file.
#pragma once

#include <string>

namespace vimba {

// Opens the recording and registers it with the graphics library and the
// exit prelude. False with a reason when it cannot be made.
bool StartRecording(const std::string& path, int fps, std::string& error);

// Completes the file. Runs as an exit hook; later calls do nothing.
void FinishRecording();

}  // namespace vimba
