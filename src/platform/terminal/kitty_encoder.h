// A picture as a kitty graphics protocol image: colour indices (a picture at
// a whole multiple), or 32-bit colour (a picture scaled sharp).
//
// Indices are expanded through the 256 colour registers to 24-bit RGB
// (the one conversion every display uses). The RGB is compressed with zlib (the
// protocol's o=z) and sent in base64 chunks of at most 4096 bytes. The image
// always has the same id and placement id, so each frame replaces the last
// in place instead of adding to the terminal's memory; q=2 keeps the
// terminal from answering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vimba {

// The id of the demo's picture in the terminal.
inline constexpr int kKittyImageId = 1;

class KittyEncoder {
 public:
  // Appends the commands that transmit and place the image of `width` x
  // `height` indices (row by row) at the cursor, leaving the cursor where
  // it is, shown in the colours of `registers` (256 triples of 6-bit DAC
  // values).
  void Encode(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
              std::string& out);

  // The same for `width` x `height` pixels 0xAARRGGBB (alpha ignored).
  void EncodeRgb(const std::uint32_t* pixels, int width, int height, std::string& out);

 private:
  // rgb_ (width x height) compressed and sent in chunks.
  void Transmit(int width, int height, std::string& out);

  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> packed_;
};

// The command that deletes the picture and frees its data.
std::string KittyDeleteCommand();

// Base64 (RFC 4648, with padding) of `size` bytes, appended to `out`.
void AppendBase64(const std::uint8_t* bytes, std::size_t size, std::string& out);

}  // namespace vimba
