#include "platform/headless/headless_display.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vimba {

namespace {

// Keys are a prepared stream only when they come from a pipe or a file.
int KeyStream(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0) return -1;
  return (S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode)) ? fd : -1;
}

}  // namespace

HeadlessDisplay::HeadlessDisplay(int keyFd, std::unique_ptr<KeySource> liveKeys)
    : keyFd_(liveKeys ? -1 : KeyStream(keyFd)), liveKeys_(std::move(liveKeys)) {}

bool HeadlessDisplay::Open(int, int, std::string&) { return true; }

void HeadlessDisplay::Show(const Picture&) {}

void HeadlessDisplay::Close() { liveKeys_.reset(); }

// A read waits for the next bytes or the end of the input, so the keys do
// not depend on when they were written.
bool HeadlessDisplay::ReadStream() {
  std::uint8_t bytes[64];
  // A signal (the break key) interrupts the read; the caller then acts on it.
  ssize_t n = read(keyFd_, bytes, sizeof bytes);
  if (n <= 0) {
    if (n == 0 || errno != EINTR) keyFd_ = -1;  // end of input: no more keys
    return keyFd_ >= 0;
  }
  for (ssize_t i = 0; i < n; ++i) {
    std::uint8_t b = bytes[i];
    if (pendingZero_) {
      pendingZero_ = false;
      queued_.push_back({0, b});
    } else if (b == 0) {
      pendingZero_ = true;
    } else {
      queued_.push_back({b, 0});
    }
  }
  return true;
}

bool HeadlessDisplay::PumpKeys(bool wait) {
  if (liveKeys_) return liveKeys_->PumpKeys(wait);
  // The stream is read once every key read before has been taken.
  if (queued_.empty() && KeyBufferEmpty() && keyFd_ >= 0 && !ReadStream()) return !queued_.empty();
  while (!queued_.empty() && PushKey(queued_.front().character, queued_.front().scan)) queued_.pop_front();
  return keyFd_ >= 0 || !queued_.empty();
}

}  // namespace vimba
