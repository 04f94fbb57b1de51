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

HeadlessDisplay::HeadlessDisplay(int keyFd) : keyFd_(KeyStream(keyFd)) {}

bool HeadlessDisplay::Open(int, int, std::string&) { return true; }

void HeadlessDisplay::Show(const Picture&) {}

void HeadlessDisplay::Close() {}

// The stream is read as if every byte were already waiting: a poll blocks
// until the next byte or the end of the input, so a run with the same input
// reads the same keys in the same frames.
bool HeadlessDisplay::PumpKeys(bool) {
  if (keyFd_ < 0) return false;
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
      PushKey(0, b);
    } else if (b == 0) {
      pendingZero_ = true;
    } else {
      PushKey(b, 0);
    }
  }
  return true;
}

}  // namespace vimba
