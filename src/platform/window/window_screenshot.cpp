#include "platform/window/window_screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/record/screenshot.h"

namespace vimba {

std::string ScreenshotStem(const std::tm& when, std::uint64_t frame) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  return std::string("vimba-") + stamp + "-frame" + std::to_string(frame);
}

namespace {

// Puts `from` in place under `to` unless `to` exists. A hard link fails
// instead of replacing, so two screenshots never overwrite each other even
// when they race; file systems without hard links get a check first.
int PlaceWithoutReplacing(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return errno;
  if (access(to.c_str(), F_OK) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string SaveNewScreenshot(const std::string& directory, const std::string& stem,
                              const Picture& picture, std::uint32_t seed, std::uint64_t frame,
                              std::string& error) {
  std::string prefix = directory.empty() ? std::string() : directory + "/";
  std::string scratch = prefix + "." + stem + "." + std::to_string(getpid()) + ".png";
  if (!WriteIndexedPng(scratch, picture, seed, frame, error)) return {};
  std::string placed;
  for (int n = 1; n < 1000 && placed.empty(); ++n) {
    std::string name = prefix + stem;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    name += ".png";
    int failure = PlaceWithoutReplacing(scratch, name);
    if (failure == 0) {
      placed = name;
    } else if (failure != EEXIST) {
      error = std::strerror(failure);
      break;
    }
  }
  if (placed.empty() && error.empty()) error = "too many screenshots of this frame";
  unlink(scratch.c_str());
  return placed;
}

}  // namespace vimba
