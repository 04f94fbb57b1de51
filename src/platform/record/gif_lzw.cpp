#include "platform/record/gif_lzw.h"

namespace vimba {

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstCode = 258;
constexpr int kMaxCodes = 4095;  // the dictionary is full at this code

}  // namespace

GifLzwEncoder::GifLzwEncoder() : table_(256 * 4096, 0) { assigned_.reserve(4096); }

void GifLzwEncoder::ResetDictionary() {
  for (std::uint32_t slot : assigned_) table_[slot] = 0;
  assigned_.clear();
  nextCode_ = kFirstCode;
  codeSize_ = 9;
  maxCode_ = 1 << codeSize_;
}

void GifLzwEncoder::Output(int code) {
  bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
  bitCount_ += codeSize_;
  while (bitCount_ >= 8) {
    block_[++block_[0]] = static_cast<std::uint8_t>(bits_ & 0xFF);
    if (block_[0] == 255) {
      out_->insert(out_->end(), block_, block_ + 256);
      block_[0] = 0;
    }
    bits_ >>= 8;
    bitCount_ -= 8;
  }
  // The width grows once the next code would not fit, as decoders expect.
  if (nextCode_ >= maxCode_ && codeSize_ < 12) maxCode_ = 1 << ++codeSize_;
}

void GifLzwEncoder::Flush() {
  if (bitCount_ > 0) {
    block_[++block_[0]] = static_cast<std::uint8_t>(bits_ & 0xFF);
    bits_ = 0;
    bitCount_ = 0;
  }
  if (block_[0] > 0) out_->insert(out_->end(), block_, block_ + block_[0] + 1);
  block_[0] = 0;
}

void GifLzwEncoder::Encode(const std::uint8_t* pixels, std::size_t count,
                           std::vector<std::uint8_t>& blocks) {
  blocks.clear();
  out_ = &blocks;
  block_[0] = 0;
  bits_ = 0;
  bitCount_ = 0;
  ResetDictionary();
  Output(kClear);
  if (count == 0) {
    Output(kEnd);
    Flush();
    return;
  }
  int prefix = pixels[0];
  for (std::size_t i = 1; i < count; ++i) {
    std::uint8_t pixel = pixels[i];
    // Index-major: the column of the background index stays in cache.
    std::uint32_t slot = static_cast<std::uint32_t>(pixel) * 4096u + static_cast<std::uint32_t>(prefix);
    if (std::uint16_t code = table_[slot]) {
      prefix = code;
      continue;
    }
    Output(prefix);
    if (nextCode_ >= kMaxCodes) {
      Output(kClear);
      ResetDictionary();
    } else {
      table_[slot] = static_cast<std::uint16_t>(nextCode_++);
      assigned_.push_back(slot);
    }
    prefix = pixel;
  }
  Output(prefix);
  Output(kEnd);
  Flush();
}

}  // namespace vimba
