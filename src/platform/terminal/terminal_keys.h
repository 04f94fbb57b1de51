// Keys from the terminal: its bytes decoded into PC keys (key_decoder.h).
// The terminal display reads them, and so does a headless run started from a
// terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/keys/pc_keys.h"
#include "platform/services/key_buffer.h"
#include "platform/terminal/key_decoder.h"

namespace vimba {

// Reads a terminal's input on `fd` while a terminal session is on.
class TerminalKeyReader {
 public:
  explicit TerminalKeyReader(int fd) : fd_(fd) {}

  // Reads all the input that waits, decodes it and pushes the keys into the
  // keyboard buffer (which drops what does not fit). With `wait`, first waits
  // until a key is complete or a signal comes. False once the input ended.
  bool Pump(bool wait);

 private:
  int PollTimeoutMs(bool wait) const;
  bool ReadInput();  // false at the end of the input
  int PushDecoded();

  int fd_;
  bool ended_ = false;
  KeyDecoder decoder_;
  std::vector<PcKeyEvent> keys_;
  std::int64_t lastInputNs_ = 0;
};

// The keys of a headless run, typed in the terminal it was started from:
// standard input in the raw mode of a keys-only terminal session (no echo,
// no line editing, Ctrl-C still the break key, the screen untouched), given
// back when the key source goes and on every way out. Null when standard
// input is not a terminal this job may take.
std::unique_ptr<KeySource> MakeTerminalKeys();

}  // namespace vimba
