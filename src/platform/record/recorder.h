// A recorder: every frame as presented (the screen and the colour registers
// after the upload that ends the frame), once, into one file.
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

}  // namespace vimba
