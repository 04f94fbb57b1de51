// Keys from the terminal: its bytes decoded into PC keys (key_decoder.h).
// The terminal display reads them, and so does a headless run started from a
// terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/keys/pc_keys.h"
#include "platform/services/key_buffer.h"
#include "platform/terminal/key_decoder.h"

namespace vimba {

// Reads a terminal's input on `fd` (best non-blocking) and hands the keys to
// the keyboard buffer. A read takes at most 4 KB, far more than the buffer
// keeps (15 keys, and 15 more waiting for room: a flood loses its oldest
// waiting keys, see key_buffer.h), so that a flood of input costs a frame no
// more than that; keys go over in the order they came, each once (linear in
// their number).
class TerminalKeyReader {
 public:
  // Sees each key before it goes to the keyboard buffer; false keeps it out.
  using KeyHook = std::function<bool(const PcKeyEvent&)>;

  explicit TerminalKeyReader(int fd = -1, KeyHook hook = nullptr) : fd_(fd), hook_(std::move(hook)) {}

  // Reads the input that waits (a read's worth), decodes it and hands the
  // keys over. With `wait`, first waits until a key is complete or a signal
  // comes. False once the input ended.
  bool Pump(bool wait);

  // Waits at most `timeoutMs` (less while a lone Esc waits for its
  // sequence) for input, reads a read's worth and decodes it, handing
  // nothing over: for the hook, which may wait for a key of its own.
  void ReadFor(int timeoutMs);
  // The next key decoded and not handed over yet, taken out; false when
  // there is none.
  bool TakeKey(PcKeyEvent& key);
  bool HasKey() const { return next_ < keys_.size(); }

  // Bytes the terminal sent that were read elsewhere (while it was asked
  // what it shows), decoded as if read here.
  void Feed(std::string_view bytes);

  bool Ended() const { return ended_; }

 private:
  enum class Read { Nothing, Some, Interrupted, Ended };
  Read ReadWaiting(int timeoutMs);
  int EscapeWaitMs(bool wait) const;
  void ExpireEscape();
  int HandOver();

  int fd_;
  KeyHook hook_;
  bool ended_ = false;
  KeyDecoder decoder_;
  std::vector<PcKeyEvent> keys_;  // decoded; those before next_ are handed over
  std::size_t next_ = 0;
  std::int64_t lastInputNs_ = 0;
};

// The keys of a headless run, typed in the terminal it was started from:
// standard input in the raw mode of a keys-only terminal session (no echo,
// no line editing, Ctrl-C still the break key, the screen untouched), given
// back when the key source goes and on every way out. Null when standard
// input is not a terminal this job may take.
std::unique_ptr<KeySource> MakeTerminalKeys();

}  // namespace vimba
