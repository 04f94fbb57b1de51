// What a window says of itself where no title bar shows it: in fullscreen,
// and on a screensaver's window while the run records. The words ("• REC"
// while recording, "paused" while Pause holds, a notice such as "saved
// NAME.png") are drawn with the text mode's glyphs (present/text_render.h),
// white on black, REC in red, in the black bar beside the picture (left of a
// 4:3 picture on a wide screen, else above one on a tall screen), where they
// stay while they hold. Where neither bar has room for them they go small in
// the picture's top-left corner, over it, and only for kStatusInCornerNs after
// a word came (or the screen changed size). They are drawn on the screen
// alone: screenshots and recordings take the computed picture, never what the
// screen shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/present/letterbox.h"

namespace vimba {

struct WindowStatus {
  bool recording = false;
  bool paused = false;
  std::string notice;  // UTF-8, as the title shows it; empty: none
  bool operator==(const WindowStatus&) const = default;
};

// How long the words stay over the picture after a word came.
constexpr std::int64_t kStatusInCornerNs = 2000000000;

// The words as pixels and where they go.
struct StatusImage {
  ScreenRect rect;  // in the area; w == 0: nothing to show
  bool overPicture = false;
  std::vector<std::uint32_t> pixels;  // rect.w x rect.h, 0xFFRRGGBB, row by row
};

// Lays `status` out in an area of `areaW` x `areaH` pixels whose picture is at
// `picture`: in the left bar, else the top bar, else the picture's corner.
// The glyphs grow by whole numbers with the area's height (9 x 16 dots a
// character up to 1799 pixels, twice that from 1800).
StatusImage DrawStatus(const WindowStatus& status, int areaW, int areaH, const ScreenRect& picture);

// The words over time: laid out again when they or the area change, hidden
// once they have been in the corner for kStatusInCornerNs since a word came.
class StatusOverlay {
 public:
  // Brings the overlay up to date at `nowNs`; true when what the screen
  // should show changed (drawn, moved, redrawn or hidden).
  bool Update(const WindowStatus& status, int areaW, int areaH, const ScreenRect& picture, std::int64_t nowNs);

  // What to show now; rect.w == 0 when nothing.
  const StatusImage& image() const { return visible_ ? image_ : none_; }

  // Counts the layouts made: a display that keeps the pixels (a texture, an
  // X image) makes them again when it changes.
  std::uint64_t generation() const { return generation_; }

 private:
  WindowStatus status_;
  int areaW_ = -1, areaH_ = -1;
  ScreenRect picture_;
  StatusImage image_;
  StatusImage none_;
  std::int64_t changedNs_ = 0;
  bool visible_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace vimba
