/*
 * Works out window geometry from plain integers, keeping no state: the size to open with, and the
 * centred rectangle to draw.
 */
#include "platform/present/window_size.h"

#include <algorithm>

namespace vimba {

WindowSize FirstWindowSize(const WindowSizeChoice& choice, int usableW, int usableH,
                           const Decoration& decoration, int pictureW, int pictureH, Scaling scaling) {
  const bool known = usableW > 0 && usableH > 0;
  WindowSize asked{};
  if (choice.width > 0 && choice.height > 0) asked = {choice.width, choice.height};
  // Tested last, so a scale overrides an explicit width and height: scale 2 of a 640 x 400 picture
  // asks for 1280 x 800.
  if (choice.scale > 0) asked = {pictureW * choice.scale, pictureH * choice.scale};
  // Each side is cut on its own, so a clamped request can lose its proportions.
  if (asked.w > 0) return known ? WindowSize{std::min(asked.w, usableW), std::min(asked.h, usableH)} : asked;
  if (!known) return {pictureW, pictureH};
  const int areaW = usableW - decoration.left - decoration.right;
  const int areaH = usableH - decoration.top - decoration.bottom;
  const ScreenRect fit = scaling == Scaling::Sharp ? FilledPlace(areaW, areaH, pictureW, pictureH)
                                                   : Letterbox(areaW, areaH, pictureW, pictureH);
  return {std::max(fit.w, pictureW / 4), std::max(fit.h, pictureH / 4)};
}

ScreenRect DrawnArea(int windowW, int windowH, int screenW, int screenH, int largestSide) {
  const auto bound = [&](int side, int screen) {
    // An unknown screen side stands in as the window's own and so drops out of the minimum; 0 is
    // the floor.
    return std::max(0, std::min({side, screen > 0 ? screen : side, largestSide}));
  };
  const int w = bound(windowW, screenW), h = bound(windowH, screenH);
  return {(windowW - w) / 2, (windowH - h) / 2, w, h};
}

}  // namespace vimba
