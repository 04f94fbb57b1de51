// What the video encoder says on its standard error, kept to name the cause
// when it fails.
//
// The encoder writes into a pipe that the recorder reads without waiting,
// every frame, so the encoder never blocks on it; only the last line is kept
// (continuation lines such as "    Last message repeated 19 times" are
// skipped), cut to a sensible length.
#pragma once

#include <string>

namespace vimba {

class EncoderLog {
 public:
  EncoderLog() = default;
  ~EncoderLog();
  EncoderLog(const EncoderLog&) = delete;
  EncoderLog& operator=(const EncoderLog&) = delete;

  // Makes the pipe. False with a reason.
  bool Open(std::string& error);
  // The end the encoder writes to, for its standard error; closed here once
  // the encoder has it (CloseWriteEnd).
  int WriteEnd() const { return write_; }
  void CloseWriteEnd();

  // Reads what has arrived, without waiting.
  void Drain();
  // The encoder's last line so far, after a last Drain; empty when it said nothing.
  const std::string& LastLine();

 private:
  int read_ = -1, write_ = -1;
  std::string partial_;  // the line being written
  std::string last_;
};

// Why the encoder failed: "No space left on device" when the file system of
// the recording's descriptor `fd` is full (the encoder's own words for it
// name no file the user knows), else `what` with the encoder's last line.
std::string EncoderFailure(const std::string& what, EncoderLog& log, int fd);

}  // namespace vimba
