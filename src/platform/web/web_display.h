// The web page's display: the program's screen on a <canvas>, keys from the page.
//
// Every frame is drawn once, after the upload that ends it, and then the
// program yields to the browser: it awaits the browser's animation frames
// (through Asyncify) until its next frame is due, so the one frame loop of
// the program keeps running unchanged; while the page holds the animation
// (Pause), it awaits them until the page lets go. Closing hides the canvas
// and shows the page's text panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/display.h"
#include "platform/web/frame_schedule.h"

namespace vimba {

class WebDisplay final : public Display {
 public:
  explicit WebDisplay(int fps);
  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  void Draw();
  void HoldWhilePaused();

  FrameSchedule schedule_;
  Picture last_{};
  bool drawn_ = false;  // the canvas shows `last_`
  std::vector<std::uint8_t> rgba_;
};

// True in a build for a web page (web/no_page.cpp stands in elsewhere).
bool PageInThisBuild();

// True when the program runs in a page that has a screen to draw on.
bool PageScreenAvailable();

// The page's display at `fps` frames per second, not yet open; null with a
// reason in a build without a page.
std::unique_ptr<Display> MakePageDisplay(int fps, std::string& reason);

}  // namespace vimba
