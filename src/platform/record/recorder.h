// Recording: every frame as presented (the screen and the colour registers
// after the upload that ends the frame), once, into a file of the kind its
// name asks for.
#pragma once

#include <memory>
#include <string>

#include "platform/graph/display.h"

namespace vimba {

class Recorder {
 public:
  virtual ~Recorder() = default;
  // Adds one frame. False when the recording failed (the reason in `error`).
  virtual bool AddFrame(const Picture& picture, std::string& error) = 0;
  // Completes the file (a GIF's trailer; the end of the video's input and
  // the encoder's exit). False when that failed.
  virtual bool Finish(std::string& error) = 0;
};

// The kinds of recording, by file name extension.
enum class RecordingKind { Unknown, Gif, Video };
RecordingKind RecordingKindFor(const std::string& path);

// The nearest GIF frame delay of at least 2 hundredths of a second to the
// frame period of `fps` (0 counts as 60): browsers slow down shorter delays.
int GifDelayFor(int fps);

// The video frame rate for `fps`: the run's rate, 60 when unpaced.
int VideoRateFor(int fps);

// Creates the recording. Null with a reason when the file cannot be made or
// (for video) no encoder is installed.
std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int fps, std::string& error);

}  // namespace vimba
