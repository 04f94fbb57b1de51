#include "platform/record/run_screenshot.h"

#include "platform/graph/graph_setup.h"
#include "platform/record/output_file.h"
#include "platform/record/recording_formats.h"
#include "platform/record/screenshot.h"

namespace vimba {

namespace {

class ScreenshotAtClose final : public FrameObserver {
 public:
  void OnClose(const Picture& picture, std::uint64_t frames, bool normal) override {
    if (normal) SaveScreenshot(path, picture, frames);
  }
  std::string path;
};

ScreenshotAtClose observer;

}  // namespace

bool ArrangeScreenshot(const std::string& path, std::string& error) {
  if (!CheckOutputFile(path, error)) return false;
  if (!IsPngName(path)) {
    error = "a screenshot is an indexed PNG file (use a name ending in .png)";
    return false;
  }
  observer.path = path;
  AddFrameObserver(&observer);
  return true;
}

}  // namespace vimba
