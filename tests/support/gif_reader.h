// Reads an animated GIF back with giflib's decoder, for checking recordings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vimba::test {

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;      // the image's rectangle
  int transparent = -1;                              // its transparent index, or -1
  std::vector<std::uint8_t> indices;                 // the image's own indices
  std::vector<std::array<std::uint8_t, 3>> colours;  // the local colour table
  int delay = -1;                                    // hundredths of a second
  // The whole picture shown with this frame, one 0xRRGGBB per pixel: the
  // image drawn over what the frames before it left (outside its rectangle
  // and under its transparent pixels).
  std::vector<std::uint32_t> shown;
};

struct ReadGif {
  bool ok = false;          // decoded without error, trailer included
  int width = 0, height = 0;
  bool loops = false;       // NETSCAPE2.0 loop extension present
  std::vector<GifFrame> frames;
};

ReadGif ReadGifFile(const std::string& path);

// `indices` shown through 256 triples of 6-bit DAC values, as `shown` above.
std::vector<std::uint32_t> ShownPicture(const std::uint8_t* indices, std::size_t count,
                                        const std::uint8_t* registers);

}  // namespace vimba::test
