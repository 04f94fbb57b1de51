#include "platform/window/window_size.h"

#include <algorithm>

#include "platform/window/letterbox.h"

namespace vimba {

WindowSize FirstWindowSize(const WindowSizeChoice& choice, int usableW, int usableH,
                           const Decoration& decoration, int pictureW, int pictureH) {
  if (choice.width > 0 && choice.height > 0) return {choice.width, choice.height};
  if (choice.scale > 0) return {pictureW * choice.scale, pictureH * choice.scale};
  const int areaW = usableW - decoration.left - decoration.right;
  const int areaH = usableH - decoration.top - decoration.bottom;
  const ScreenRect fit = Letterbox(areaW, areaH, pictureW, pictureH);
  return {std::max(fit.w, pictureW / 4), std::max(fit.h, pictureH / 4)};
}

}  // namespace vimba
