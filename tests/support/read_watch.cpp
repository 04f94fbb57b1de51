#include "support/read_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vimba::test {

ReadWatch::ReadWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0 || inotify_add_watch(fd_, path.c_str(), IN_CLOSE_NOWRITE) < 0) {
    const std::string why = std::strerror(errno);
    if (fd_ >= 0) close(fd_);
    throw std::runtime_error("cannot watch " + path + ": " + why);
  }
}

ReadWatch::~ReadWatch() { close(fd_); }

bool ReadWatch::Read() {
  alignas(inotify_event) char buf[4096];
  while (!read_ && ::read(fd_, buf, sizeof buf) > 0) read_ = true;  // only the one event is watched
  return read_;
}

}  // namespace vimba::test
