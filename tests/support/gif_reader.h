// Reads an animated GIF back with giflib's decoder, for checking recordings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vimba::test {

struct GifFrame {
  std::vector<std::uint8_t> indices;
  std::vector<std::array<std::uint8_t, 3>> colours;  // the local colour table
  int delay = -1;                                    // hundredths of a second
};

struct ReadGif {
  bool ok = false;          // decoded without error, trailer included
  int width = 0, height = 0;
  bool loops = false;       // NETSCAPE2.0 loop extension present
  std::vector<GifFrame> frames;
};

ReadGif ReadGifFile(const std::string& path);

}  // namespace vimba::test
