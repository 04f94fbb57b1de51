#include "platform/window/letterbox.h"

#include <algorithm>
#include <numeric>

namespace vimba {

ScreenRect Letterbox(int areaW, int areaH, int pictureW, int pictureH) {
  if (areaW <= 0 || areaH <= 0 || pictureW <= 0 || pictureH <= 0) return {};
  int w, h;
  int scale = std::min(areaW / pictureW, areaH / pictureH);
  if (scale >= 1) {
    w = pictureW * scale;
    h = pictureH * scale;
  } else {
    // Smaller than the picture: whole steps of its aspect ratio (4 x 3 for
    // 640 x 480), so the ratio stays exact.
    int unit = std::gcd(pictureW, pictureH);
    int stepW = pictureW / unit, stepH = pictureH / unit;
    int steps = std::min(areaW / stepW, areaH / stepH);
    if (steps == 0) return {};
    w = stepW * steps;
    h = stepH * steps;
  }
  return {(areaW - w) / 2, (areaH - h) / 2, w, h};
}

}  // namespace vimba
