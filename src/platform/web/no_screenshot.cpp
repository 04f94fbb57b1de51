// Builds without a PNG writer (the web page): --screenshot is refused at
// start-up, before anything runs.
#include "platform/screenshot.h"

namespace vimba {

namespace {
constexpr const char* kNoWriter = "this build writes no screenshots";
}

bool WriteIndexedPng(const std::string&, const Picture&, std::uint32_t, std::uint64_t,
                     std::string& error) {
  error = kNoWriter;
  return false;
}

bool CheckCreatable(const std::string&, std::string& error) {
  error = kNoWriter;
  return false;
}

void SaveScreenshot(const std::string&, const Picture&, std::uint64_t) {}

}  // namespace vimba
