// The LZW compression of a GIF image, for 8-bit colour indices.
//
// The dictionary is a direct table (next index x prefix code -> code), so
// each pixel costs one lookup; a frame of 307200 pixels takes well under a
// millisecond. Codes follow the GIF rules: minimum code size 8, a clear
// code first, widths from 9 to 12 bits growing as the dictionary fills, a
// clear code when it is full, the end code last. The output is the image's
// data sub-blocks, each a length byte (1..255) and that many bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vimba {

class GifLzwEncoder {
 public:
  GifLzwEncoder();

  // Compresses `count` indices into `blocks` (replacing its content).
  void Encode(const std::uint8_t* pixels, std::size_t count, std::vector<std::uint8_t>& blocks);

 private:
  void Output(int code);
  void Flush();
  void ResetDictionary();

  std::vector<std::uint16_t> table_;      // 256 * 4096 entries; 0: no code yet
  std::vector<std::uint32_t> assigned_;   // table slots in use, to reset them cheaply
  std::vector<std::uint8_t>* out_ = nullptr;
  std::uint8_t block_[256] = {};          // the sub-block being filled, length byte first
  std::uint32_t bits_ = 0;                // pending output bits
  int bitCount_ = 0;
  int codeSize_ = 9;
  int nextCode_ = 258;
  int maxCode_ = 512;
};

}  // namespace vimba
