// The headless display: shows nothing and never paces, so a run goes as fast
// as the machine computes.
//
// Keys come from one of two places:
// - a live terminal's key source (given by the host when standard input is a
//   terminal): what is typed there, read at every poll like any display's
//   keys;
// - otherwise standard input when it is a pipe or a file, a prepared stream:
//   each byte is one character, an extended key is the byte 0 followed by
//   its scan code. It is read as if every byte were already waiting, at the
//   pace the program takes keys, and none is dropped, so the same input
//   gives the same keys in the same frames.
// When standard input is neither (or empty), no key ever waits.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "platform/graph/display.h"

namespace vimba {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(int keyFd, std::unique_ptr<KeySource> liveKeys = nullptr);
  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  struct Key {
    std::uint8_t character;
    std::uint8_t scan;
  };
  bool ReadStream();

  int keyFd_;  // -1: no stream of keys
  std::unique_ptr<KeySource> liveKeys_;
  std::deque<Key> queued_;  // read from the stream, not yet in the keyboard buffer
  bool pendingZero_ = false;
};

}  // namespace vimba
