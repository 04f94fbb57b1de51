// The headless display: shows nothing and never paces, so a run goes as fast
// as the machine computes. Keys come from standard input when it is a pipe or
// a file: each byte is one character, an extended key is the byte 0 followed
// by its scan code. When standard input is a terminal or empty, no key ever
// waits.
#pragma once

#include <cstdint>

#include "platform/graph/display.h"
#include "platform/headless/progress.h"

namespace vimba {

class HeadlessDisplay final : public Display {
 public:
  // `frames`: the frames the run will show (0: unknown).
  HeadlessDisplay(int keyFd, std::uint64_t frames);
  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  int keyFd_;  // -1: no keys
  bool pendingZero_ = false;
  ProgressLine progress_;
  std::uint64_t shown_ = 0;
};

}  // namespace vimba
