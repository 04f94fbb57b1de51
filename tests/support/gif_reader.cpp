#include "support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <fstream>

#include "platform/graph/colours.h"

namespace vimba::test {

namespace {

std::uint32_t Pack(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<std::uint32_t>(red) << 16 | static_cast<std::uint32_t>(green) << 8 | blue;
}

// Draws `frame` over `canvas` (the screen's width `width`); false when the
// image leaves the screen or has no colour table.
bool Draw(const GifFrame& frame, int width, int height, std::vector<std::uint32_t>& canvas) {
  if (frame.left < 0 || frame.top < 0 || frame.left + frame.width > width || frame.top + frame.height > height) {
    return false;
  }
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      int index = frame.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                                static_cast<std::size_t>(x)];
      if (index == frame.transparent) continue;
      if (static_cast<std::size_t>(index) >= frame.colours.size()) return false;
      const auto& c = frame.colours[static_cast<std::size_t>(index)];
      canvas[static_cast<std::size_t>(frame.top + y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(frame.left + x)] = Pack(c[0], c[1], c[2]);
    }
  }
  return true;
}

}  // namespace

std::vector<std::uint32_t> ShownPicture(const std::uint8_t* indices, std::size_t count,
                                        const std::uint8_t* registers) {
  std::vector<std::uint32_t> shown(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* rgb = registers + indices[i] * 3u;
    shown[i] = Pack(ExpandDac(rgb[0]), ExpandDac(rgb[1]), ExpandDac(rgb[2]));
  }
  return shown;
}

ReadGif ReadGifFile(const std::string& path) {
  ReadGif r;
  // A complete file ends with the trailer byte 0x3B.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() < 1) return r;
  in.seekg(-1, std::ios::end);
  bool trailer = in.get() == 0x3B;

  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return r;
  if (DGifSlurp(gif) == GIF_OK) {
    r.ok = trailer;
    r.width = gif->SWidth;
    r.height = gif->SHeight;
    // The screen starts black; disposal "restore to background" clears a
    // rectangle to it, "restore to previous" puts back what was below.
    std::vector<std::uint32_t> canvas(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      GifFrame frame;
      frame.left = image.ImageDesc.Left;
      frame.top = image.ImageDesc.Top;
      frame.width = image.ImageDesc.Width;
      frame.height = image.ImageDesc.Height;
      std::size_t size = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
      frame.indices.assign(image.RasterBits, image.RasterBits + size);
      const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
      if (map) {
        for (int c = 0; c < map->ColorCount; ++c) {
          frame.colours.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
        }
      }
      GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, -1, NO_TRANSPARENT_COLOR};
      DGifSavedExtensionToGCB(gif, i, &control);
      frame.delay = control.DelayTime;
      frame.transparent = control.TransparentColor;
      for (int e = 0; e < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
          r.loops = true;
        }
      }
      std::vector<std::uint32_t> below;
      if (control.DisposalMode == DISPOSE_PREVIOUS) below = canvas;
      if (!Draw(frame, r.width, r.height, canvas)) r.ok = false;
      frame.shown = canvas;
      if (control.DisposalMode == DISPOSE_PREVIOUS) {
        canvas = below;
      } else if (control.DisposalMode == DISPOSE_BACKGROUND) {
        for (int y = frame.top; y < frame.top + frame.height && y < r.height; ++y) {
          for (int x = frame.left; x < frame.left + frame.width && x < r.width; ++x) {
            canvas[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.width) + static_cast<std::size_t>(x)] = 0;
          }
        }
      }
      r.frames.push_back(std::move(frame));
    }
  }
  DGifCloseFile(gif, &error);
  return r;
}

}  // namespace vimba::test
