// The run's recording (--record): opened before the animation starts, fed
// every frame the graphics library shows (a frame observer), and finished on
// every way out that the exit prelude sees, normal or fatal, so the file is
// always complete with the frames made so far. Until then it has no name:
// a run that shows no frame, a failed recording and a killed or crashed
// process leave whatever had the name as it was.
#pragma once

#include <cstdint>
#include <string>

namespace vimba {

// Opens the recording and registers it with the graphics library and the
// exit prelude. False with a reason when it cannot be made. `paced`: a
// display keeps the run's `fps`.
bool StartRecording(const std::string& path, int fps, bool paced, std::string& error);

// Completes the file and says so in one line on standard error, e.g.
// "vimba: recorded 362 frames to 'run.gif' (1.5 MB)". Runs as an exit hook;
// later calls do nothing.
void FinishRecording();

// True while the run's recording takes frames (not before it starts, after
// it failed or once it is finished).
bool RecordingInProgress();

// The line FinishRecording writes for a complete file, with its line end.
std::string RecordedLine(std::uint64_t frames, const std::string& path, std::uint64_t bytes);

// The bytes recorded so far (for the progress line).
std::uint64_t RecordingBytes();

}  // namespace vimba
