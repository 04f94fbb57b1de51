#include "platform/record/gif_lzw.h"

#include <algorithm>
#include <cstring>

namespace vimba {

namespace {

constexpr std::uint32_t kMaxCodes = 4095;  // the dictionary is full at this code
constexpr std::uint32_t kSlotCount = 1u << 16;
constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;  // never an entry: codes stay below 4095

// A string is known by its key: the code of the string without its last
// pixel (12 bits), then that pixel (8 bits).
std::uint32_t Key(std::uint32_t prefix, std::uint32_t pixel) { return prefix << 8 | pixel; }

// The home slot of a key. New codes are consecutive and the pixels few, so
// the code itself spreads the keys; the pixel is mixed in above most of it.
std::uint32_t HomeSlot(std::uint32_t prefix, std::uint32_t pixel) { return prefix ^ pixel << 8; }

// Packs codes least significant bit first, 32 bits at a time.
struct CodePacker {
  std::uint8_t* out;
  std::size_t bytes = 0;
  std::uint64_t bits = 0;
  std::uint32_t count = 0;
  std::uint32_t width = 0;

  void Put(std::uint32_t code) {
    bits |= static_cast<std::uint64_t>(code) << count;
    count += width;
    if (count >= 32) {
      auto word = static_cast<std::uint32_t>(bits);
      std::memcpy(out + bytes, &word, 4);  // little-endian bytes, as GIF stores codes
      bytes += 4;
      bits >>= 32;
      count -= 32;
    }
  }
  void Finish() {
    for (; count > 0; count = count > 8 ? count - 8 : 0) {
      out[bytes++] = static_cast<std::uint8_t>(bits);
      bits >>= 8;
    }
  }
};

}  // namespace

GifLzwEncoder::GifLzwEncoder() : slots_(kSlotCount, kEmptySlot) { filled_.reserve(kMaxCodes); }

void GifLzwEncoder::ResetDictionary() {
  for (std::uint32_t slot : filled_) slots_[slot] = kEmptySlot;
  filled_.clear();
  for (std::uint32_t pixel = 0; pixel < runCodes_.size(); ++pixel) runCodes_[pixel].assign(1, static_cast<std::uint16_t>(pixel));
}

void GifLzwEncoder::Encode(const std::uint8_t* pixels, std::size_t count, int codeSize,
                           std::vector<std::uint8_t>& blocks) {
  // The clear and end codes follow the 2^codeSize pixel values.
  const std::uint32_t clearCode = 1u << codeSize;
  const std::uint32_t endCode = clearCode + 1;
  const std::uint32_t firstCode = clearCode + 2;
  const auto firstWidth = static_cast<std::uint32_t>(codeSize + 1);
  // At most one code per pixel, a clear code per dictionary filled, the
  // first clear and the end; none over 12 bits; and a word of room for the
  // packer's whole-word stores.
  std::size_t codes = count + count / (kMaxCodes - firstCode) + 3;
  std::size_t room = codes * 12 / 8 + 2 + 4;
  if (packed_.size() < room) packed_.resize(room);
  CodePacker packer{packed_.data()};
  packer.width = firstWidth;
  std::uint32_t nextCode = firstCode;
  std::uint32_t limit = 1u << packer.width;  // the width grows when nextCode reaches this
  // The width grows after the code written once the next code would not
  // fit, as decoders expect.
  auto grow = [&] {
    if (nextCode >= limit && packer.width < 12) limit = 1u << ++packer.width;
  };

  ResetDictionary();
  packer.Put(clearCode);
  if (count > 0) {
    std::uint32_t* slots = slots_.data();
    std::uint32_t prefix = pixels[0];
    // The string so far as a run: `runLength` copies of `runPixel`, or none.
    int runPixel = prefix;
    std::size_t runLength = 1;
    for (std::size_t i = 1; i < count; ++i) {
      std::uint32_t pixel = pixels[i];
      if (static_cast<int>(pixel) == runPixel) {
        // A run continues: the dictionary holds every shorter run of this
        // index, so the string extends without a lookup as far as both the
        // run and the known runs go.
        const std::vector<std::uint16_t>& known = runCodes_[pixel];
        std::size_t reach = std::min(known.size() - runLength, count - i);
        std::size_t same = 0;
        while (same < reach && pixels[i + same] == pixel) ++same;
        if (same > 0) {
          runLength += same;
          prefix = known[runLength - 1];
          i += same - 1;
          continue;
        }
      }
      std::uint32_t key = Key(prefix, pixel);
      std::uint32_t slot = HomeSlot(prefix, pixel);
      std::uint32_t entry = slots[slot];
      while (entry != kEmptySlot && entry >> 12 != key) {
        slot = (slot + 1) & (kSlotCount - 1);
        entry = slots[slot];
      }
      if (entry != kEmptySlot) {  // a known string: extend it
        prefix = entry & 0xFFF;
        runPixel = -1;
        continue;
      }
      packer.Put(prefix);
      grow();
      if (nextCode >= kMaxCodes) {
        packer.Put(clearCode);
        ResetDictionary();
        nextCode = firstCode;
        packer.width = firstWidth;
        limit = 1u << packer.width;
      } else {
        if (static_cast<int>(pixel) == runPixel) {
          // The longest known run of this index, one longer.
          runCodes_[pixel].push_back(static_cast<std::uint16_t>(nextCode));
        }
        slots[slot] = key << 12 | nextCode++;
        filled_.push_back(slot);
      }
      prefix = pixel;
      runPixel = static_cast<int>(pixel);
      runLength = 1;
    }
    packer.Put(prefix);
    grow();
  }
  packer.Put(endCode);
  packer.Finish();

  // Cut the stream into sub-blocks of at most 255 bytes.
  std::size_t total = packer.bytes;
  blocks.resize(total + (total + 254) / 255);
  std::uint8_t* block = blocks.data();
  for (std::size_t at = 0; at < total; at += 255) {
    std::size_t length = std::min<std::size_t>(255, total - at);
    *block++ = static_cast<std::uint8_t>(length);
    std::memcpy(block, packed_.data() + at, length);
    block += length;
  }
}

}  // namespace vimba
