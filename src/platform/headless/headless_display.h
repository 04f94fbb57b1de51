// The headless display: shows nothing and never paces, so a run goes as fast
// as the machine computes. Keys come from standard input when it is a pipe or
// a file: each byte is one character, an extended key is the byte 0 followed
// by its scan code. When standard input is a terminal or empty, no key ever
// waits.
#pragma once

#include "platform/graph/display.h"

namespace vimba {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(int keyFd);
  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  int keyFd_;  // -1: no keys
  bool pendingZero_ = false;
};

}  // namespace vimba
