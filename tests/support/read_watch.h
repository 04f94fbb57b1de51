// Tells when a process has read a file: its closing of the file after
// reading (inotify's IN_CLOSE_NOWRITE). For a sentinel a test can wait on:
// the program reads its driver file as the graphics open, with its signal
// handlers in place, just before the animation starts.
#pragma once

#include <string>

namespace vimba::test {

class ReadWatch {
 public:
  explicit ReadWatch(const std::string& path);  // before the process starts; throws when it cannot watch
  ~ReadWatch();
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  // True once the file has been read (and closed), without waiting.
  bool Read();
  int fd() const { return fd_; }  // readable when Read() may have become true, for poll()

 private:
  int fd_ = -1;
  bool read_ = false;
};

// The driver file of a run in `directory`: the sentinel that the run's
// animation is starting.
inline std::string DriverFileIn(const std::string& directory) { return directory + "/SVGA256.BGI"; }

}  // namespace vimba::test
