/*
 * Computes in whole pixels where a picture is centred in an area. PlacePicture starts from
 * Letterbox's whole-number place and moves to FilledPlace's rectangle only when sharp scaling is
 * wanted and gains width. An empty rectangle means that a size was not positive or that not even
 * one aspect step fits.
 */
#include "platform/present/letterbox.h"

#include <algorithm>
#include <numeric>

namespace vimba {

ScreenRect FilledPlace(int areaW, int areaH, int pictureW, int pictureH) {
  if (areaW <= 0 || areaH <= 0 || pictureW <= 0 || pictureH <= 0) return {};
  // Whole steps of the aspect ratio (4 x 3 for 640 x 480), so the ratio
  // stays exact.
  int unit = std::gcd(pictureW, pictureH);
  int stepW = pictureW / unit, stepH = pictureH / unit;
  int steps = std::min(areaW / stepW, areaH / stepH);
  if (steps == 0) return {};
  int w = stepW * steps, h = stepH * steps;
  return {(areaW - w) / 2, (areaH - h) / 2, w, h};
}

ScreenRect Letterbox(int areaW, int areaH, int pictureW, int pictureH) {
  if (areaW <= 0 || areaH <= 0 || pictureW <= 0 || pictureH <= 0) return {};
  int scale = std::min(areaW / pictureW, areaH / pictureH);
  if (scale < 1) return FilledPlace(areaW, areaH, pictureW, pictureH);
  int w = pictureW * scale, h = pictureH * scale;
  return {(areaW - w) / 2, (areaH - h) / 2, w, h};
}

PicturePlace PlacePicture(int areaW, int areaH, int pictureW, int pictureH, Scaling scaling) {
  const ScreenRect whole = Letterbox(areaW, areaH, pictureW, pictureH);
  if (whole.w < pictureW) return {whole, false};
  // Auto at 1366 x 768 compares 480 * 5 = 2400 with 768 * 4 = 3072 and goes sharp; at 1280 x 1024,
  // 4800 against 4096 stays whole.
  const bool wanted = scaling == Scaling::Sharp ||
                      (scaling == Scaling::Auto && whole.h * 5 < areaH * 4);
  if (!wanted) return {whole, false};
  const ScreenRect filled = FilledPlace(areaW, areaH, pictureW, pictureH);
  if (filled.w == whole.w) return {whole, false};  // whole numbers fill the area already
  return {filled, true};
}

}  // namespace vimba
