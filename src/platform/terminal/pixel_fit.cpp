#include "platform/terminal/pixel_fit.h"

#include <algorithm>
#include <cstring>

#include "platform/graph/brightest.h"
#include "platform/present/letterbox.h"
#include "platform/terminal/cell_geometry.h"

namespace vimba {

namespace {

constexpr int kMinWidth = 64, kMinHeight = 48;

}  // namespace

bool FitToPixels(int width, int height, const PixelTerminal& terminal, Scaling scaling, PixelGeometry& geometry) {
  if (width <= 0 || height <= 0 || !PlausibleCell(terminal.cellWidth, terminal.cellHeight)) return false;
  // Products of the terminal's numbers, in a type wide enough for any of
  // them, and bounded.
  std::int64_t wideRoom = std::int64_t{std::max(terminal.columns, 0)} * terminal.cellWidth;
  std::int64_t highRoom = std::int64_t{std::max(terminal.rows, 0)} * terminal.cellHeight;
  if (terminal.maxWidth > 0) wideRoom = std::min<std::int64_t>(wideRoom, terminal.maxWidth);
  if (terminal.maxHeight > 0) highRoom = std::min<std::int64_t>(highRoom, terminal.maxHeight);
  const int roomWide = static_cast<int>(std::min<std::int64_t>(wideRoom, kMaxPictureSide));
  const int roomHigh = static_cast<int>(std::min<std::int64_t>(highRoom, kMaxPictureSide));
  PixelGeometry g;
  if (std::min(roomWide / width, roomHigh / height) >= 1) {
    // The terminal's area shows the picture as a window's area does.
    const PicturePlace placed = PlacePicture(roomWide, roomHigh, width, height, scaling);
    g.width = placed.rect.w;
    g.height = placed.rect.h;
    g.sharp = placed.sharp;
    g.scale = placed.sharp ? 0 : placed.rect.w / width;
  } else {
    // The screen's shape, as large as fits.
    g.width = std::min(roomWide, static_cast<int>(std::int64_t{roomHigh} * width / height));
    g.height = std::min(roomHigh, static_cast<int>(std::int64_t{g.width} * height / width));
    if (g.width < kMinWidth || g.height < kMinHeight) return false;
  }
  g.columns = (g.width + terminal.cellWidth - 1) / terminal.cellWidth;
  g.rows = (g.height + terminal.cellHeight - 1) / terminal.cellHeight;
  g.left = (terminal.columns - g.columns) / 2;
  g.top = (terminal.rows - g.rows) / 2;
  geometry = g;
  return true;
}

void ScalePicture(const Picture& picture, const PixelGeometry& geometry, std::vector<std::uint8_t>& out) {
  if (geometry.scale == 0) {
    ReduceToBrightest(picture, geometry.width, geometry.height, out);
    return;
  }
  const auto s = static_cast<std::size_t>(geometry.scale);
  const auto inWide = static_cast<std::size_t>(picture.width);
  const std::size_t outWide = inWide * s;
  out.resize(outWide * static_cast<std::size_t>(picture.height) * s);
  std::uint8_t* row = out.data();
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* in = picture.indices + static_cast<std::size_t>(y) * inWide;
    if (s == 1) {
      std::memcpy(row, in, inWide);
    } else {
      std::uint8_t* to = row;
      for (std::size_t x = 0; x < inWide; ++x) {
        for (std::size_t k = 0; k < s; ++k) *to++ = in[x];
      }
    }
    // The other rows of the same screen row are copies.
    for (std::size_t k = 1; k < s; ++k) std::memcpy(row + k * outWide, row, outWide);
    row += s * outWide;
  }
}

}  // namespace vimba
