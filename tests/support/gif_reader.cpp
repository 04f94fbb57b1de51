#include "support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>
#include <fstream>

namespace vimba::test {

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
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      GifFrame frame;
      std::size_t size = static_cast<std::size_t>(image.ImageDesc.Width) * static_cast<std::size_t>(image.ImageDesc.Height);
      frame.indices.assign(image.RasterBits, image.RasterBits + size);
      if (const ColorMapObject* map = image.ImageDesc.ColorMap) {
        for (int c = 0; c < map->ColorCount; ++c) {
          frame.colours.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
        }
      }
      GraphicsControlBlock control;
      if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
      for (int e = 0; e < image.ExtensionBlockCount; ++e) {
        const ExtensionBlock& block = image.ExtensionBlocks[e];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
          r.loops = true;
        }
      }
      r.frames.push_back(std::move(frame));
    }
  }
  DGifCloseFile(gif, &error);
  return r;
}

}  // namespace vimba::test
