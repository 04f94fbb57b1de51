// The LZW compression of a GIF image, for 8-bit colour indices.
//
// Codes follow the GIF rules: minimum code size 8, a clear code first,
// widths from 9 to 12 bits growing as the dictionary fills, a clear code
// when it is full, the end code last. The output is the image's data
// sub-blocks, each a length byte (1..255) and that many bytes; it is
// byte for byte what giflib's own encoder writes.
//
// The recorded pictures are dense: most pixels hold a trail index, so the
// strings are short (1.1 to 1.7 pixels per code on a full screen) and a
// lookup of "string + pixel" happens for every pixel. The dictionary is an
// open-addressed table of 65536 slots (256 KB, within the processor's
// second-level cache) at most 6 % full, so a lookup almost always touches
// one slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vimba {

class GifLzwEncoder {
 public:
  GifLzwEncoder();

  // Compresses `count` indices into `blocks` (replacing its content).
  // Buffers are kept between calls, so a frame of the same size allocates
  // nothing.
  void Encode(const std::uint8_t* pixels, std::size_t count, std::vector<std::uint8_t>& blocks);

 private:
  void ResetDictionary();

  std::vector<std::uint32_t> slots_;   // string key << 12 | code, or kEmptySlot
  std::vector<std::uint32_t> filled_;  // slots in use, to empty them cheaply
  std::vector<std::uint8_t> packed_;   // the code stream before it is cut into sub-blocks
};

}  // namespace vimba
