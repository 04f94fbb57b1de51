// A recorder: every frame as presented (the screen and the colour registers
// after the upload that ends the frame), once, into one file.
//
// The file is written where nobody sees it (record/output_file.h) and takes
// its final name only when Finish completes it; a recording that fails or is
// discarded leaves whatever had that name as it was.
#pragma once

#include <cstdint>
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
  // the encoder's exit) and puts it in place. False when that failed; the
  // file is then dropped.
  virtual bool Finish(std::string& error) = 0;
  // Drops the recording without completing it.
  virtual void Discard() = 0;
  // The bytes in the file so far.
  virtual std::uint64_t Bytes() const = 0;
  // True when the recording replaces a file that had its name at the start.
  virtual bool ReplacesAFile() const = 0;
};

}  // namespace vimba
