// The LZW compression of a GIF image, for colour indices of 2 to 8 bits.
//
// Codes follow the GIF rules: for a minimum code size of n bits, a clear
// code (2^n) first, widths from n + 1 to 12 bits growing as the dictionary
// fills, a clear code when it is full, the end code last. The output is the
// image's data sub-blocks, each a length byte (1..255) and that many bytes;
// it is byte for byte what giflib's own encoder writes.
//
// The recorded pictures are dense: most pixels hold a trail index, so the
// strings are short (1.1 to 1.7 pixels per code on a full screen) and a
// lookup of "string + pixel" happens for every pixel. The dictionary is an
// open-addressed table of 65536 slots (256 KB, within the processor's
// second-level cache) at most 6 % full, so a lookup almost always touches
// one slot. The screen's background and the transparent pixels of a
// changed rectangle make long runs of one index; those extend along the
// known runs without a lookup per pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vimba {

class GifLzwEncoder {
 public:
  GifLzwEncoder();

  // Compresses `count` indices, each below 2^codeSize (codeSize 2..8, the
  // image's minimum code size), into `blocks` (replacing its content).
  // Buffers are kept between calls, so a frame of the same size allocates
  // nothing.
  void Encode(const std::uint8_t* pixels, std::size_t count, int codeSize, std::vector<std::uint8_t>& blocks);

 private:
  void ResetDictionary();

  std::vector<std::uint32_t> slots_;   // string key << 12 | code, or kEmptySlot
  std::vector<std::uint32_t> filled_;  // slots in use, to empty them cheaply
  std::vector<std::uint8_t> packed_;   // the code stream before it is cut into sub-blocks
  // For each index, the codes of its runs in the dictionary: element k is
  // the string of k + 1 copies. Runs grow one at a time, so every shorter
  // run of an index is known once a longer one is.
  std::array<std::vector<std::uint16_t>, 256> runCodes_;
};

}  // namespace vimba
