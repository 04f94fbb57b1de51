#include "platform/record/encoder_log.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vimba {

namespace {

constexpr std::size_t kLongestLine = 200;  // bytes of the last line kept
// Less free space than this on the recording's file system: it is full (the
// encoder writes in blocks of this order and fails on the first that does
// not fit).
constexpr std::uint64_t kFullBelowBytes = 1 << 20;

bool DiskFull(int fd) {
  struct statvfs disk {};
  if (fd < 0 || fstatvfs(fd, &disk) != 0) return false;
  // Root may fill the blocks kept back for it.
  const std::uint64_t blocks = geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  return blocks * disk.f_frsize < kFullBelowBytes;
}

}  // namespace

EncoderLog::~EncoderLog() {
  if (read_ >= 0) close(read_);
  CloseWriteEnd();
}

bool EncoderLog::Open(std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return false;
  }
  read_ = fds[0];
  write_ = fds[1];
  fcntl(read_, F_SETFL, fcntl(read_, F_GETFL) | O_NONBLOCK);
  return true;
}

void EncoderLog::CloseWriteEnd() {
  if (write_ >= 0) close(write_);
  write_ = -1;
}

void EncoderLog::Drain() {
  char buf[4096];
  ssize_t n = 0;
  while (read_ >= 0 && (n = read(read_, buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      char c = buf[i];
      if (c != '\n' && c != '\r') {
        // Control characters (a colour escape) would garble the one line it ends up in.
        if (partial_.size() < kLongestLine && (static_cast<unsigned char>(c) >= 0x20 || c == '\t')) {
          partial_ += c == '\t' ? ' ' : c;
        }
        continue;
      }
      if (!partial_.empty() && partial_[0] != ' ') last_ = partial_;
      partial_.clear();
    }
  }
}

const std::string& EncoderLog::LastLine() {
  Drain();
  if (!partial_.empty() && partial_[0] != ' ') {
    last_ = partial_;
    partial_.clear();
  }
  return last_;
}

std::string EncoderFailure(const std::string& what, EncoderLog& log, int fd) {
  if (DiskFull(fd)) return std::strerror(ENOSPC);
  const std::string& said = log.LastLine();
  return said.empty() ? what : what + ": " + said;
}

}  // namespace vimba
