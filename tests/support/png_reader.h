// Reads an indexed PNG back, for checking screenshots.
#pragma once

#include <png.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vimba::test {

struct ReadPng {
  int width = 0, height = 0, colourType = -1, bitDepth = 0;
  std::vector<std::uint8_t> indices;
  std::vector<png_color> palette;
  std::map<std::string, std::string> texts;
  bool squarePixels = false;
};

// An empty result (width 0) when the file cannot be read as a PNG.
ReadPng ReadPngFile(const std::string& path);

// The palette's colours as 0xRRGGBB, as a window capture shows them.
std::vector<std::uint32_t> PaletteRgb(const ReadPng& png);

}  // namespace vimba::test
