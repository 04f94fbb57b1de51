// A recorder: every frame as presented (the screen and the colour registers
// after the upload that ends the frame), once, into one file.
//
// The file is written where nobody sees it (record/output_file.h) and takes
// its final name only when Finish completes it; a recording that fails or is
// discarded leaves whatever had that name as it was. That bookkeeping is
// the base class's, the same for every kind of recording; a kind adds how
// its frames go into the file. A kind may share the file with a thread of
// its own that writes it: a write the disk never finishes keeps the file
// (its descriptor) until it comes back, never closed under the writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graph/display.h"
#include "platform/record/output_file.h"

namespace vimba {

class Recorder {
 public:
  virtual ~Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Adds one frame. False when the recording failed (the reason in `error`).
  virtual bool AddFrame(const Picture& picture, std::string& error) = 0;
  // Completes the file (a GIF's trailer; the end of the video's input and
  // the encoder's exit) and puts it in place. False when that failed; the
  // file is then dropped.
  virtual bool Finish(std::string& error) = 0;
  // Drops the recording without completing it.
  virtual void Discard() = 0;

  // The bytes in the file so far; 0 once it is finished or dropped.
  std::uint64_t Bytes() const { return file_ ? file_->Size() : 0; }
  // True when the recording replaces a file that had its name at the start.
  bool ReplacesAFile() const { return replaces_; }

  // Makes the hidden file for a recording named `path`, as a recorder's
  // opener does first; null with a reason.
  static std::shared_ptr<OutputFile> CreateFile(const std::string& path, std::string& error);

 protected:
  // The recording's file, from CreateFile.
  explicit Recorder(std::shared_ptr<OutputFile> file)
      : file_(std::move(file)), replaces_(file_->ReplacesAFile()) {}

  // While the recording is neither finished nor dropped.
  OutputFile& File() { return *file_; }

  // Finish's last step: the complete file takes its name. False with a
  // reason, the file dropped.
  bool PutFileInPlace(std::string& error);
  // Lets the file go: it is dropped, and whatever has its name keeps it, as
  // soon as no writer of the kind's holds it any more.
  void DropFile() { file_.reset(); }

 private:
  std::shared_ptr<OutputFile> file_;  // null once finished or dropped
  bool replaces_;
};

}  // namespace vimba
