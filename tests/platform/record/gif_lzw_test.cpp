#include "platform/record/gif_lzw.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vimba {
namespace {

// The image data sub-blocks that giflib's own encoder writes for a
// `width` x `height` image of these indices with a colour table of 2^bits
// entries, without the terminator.
std::vector<std::uint8_t> GiflibBlocks(const std::vector<std::uint8_t>& pixels, int width, int height, int bits) {
  std::vector<std::uint8_t> file;
  auto write = [](GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&file, write, &error);
  EXPECT_NE(gif, nullptr);
  if (!gif) return {};
  ColorMapObject* colours = GifMakeMapObject(1 << bits, nullptr);
  EXPECT_EQ(EGifPutScreenDesc(gif, width, height, 8, 0, nullptr), GIF_OK);
  EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, width, height, false, colours), GIF_OK);
  std::vector<GifPixelType> line(pixels.begin(), pixels.end());
  EXPECT_EQ(EGifPutLine(gif, line.data(), static_cast<int>(line.size())), GIF_OK);
  EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
  GifFreeMapObject(colours);
  // Header 6, screen 7, separator and descriptor 10, the local table,
  // minimum code size 1 (at least 2); then the sub-blocks up to the zero
  // length.
  std::size_t at = 6 + 7 + 10 + (std::size_t{3} << bits);
  EXPECT_EQ(file.at(at), std::max(2, bits));
  std::size_t start = at + 1;
  std::size_t end = start;
  while (end < file.size() && file[end] != 0) end += file[end] + 1u;
  return {file.begin() + static_cast<std::ptrdiff_t>(start), file.begin() + static_cast<std::ptrdiff_t>(end)};
}

struct Picture {
  const char* name;
  int width;
  int height;
  std::vector<std::uint8_t> (*make)(std::size_t count);
};

std::vector<std::uint8_t> OneIndex(std::size_t count) { return std::vector<std::uint8_t>(count, 7); }

// Every index in turn: no string repeats for a while, so the dictionary
// fills quickly and is cleared many times.
std::vector<std::uint8_t> Noise(std::size_t count) {
  std::vector<std::uint8_t> pixels(count);
  std::uint32_t state = 12345;
  for (auto& pixel : pixels) {
    state = state * 1103515245u + 12345u;
    pixel = static_cast<std::uint8_t>(state >> 16);
  }
  return pixels;
}

// Like a screen with trails: mostly background, dots of a few hundred
// indices, runs of equal indices.
std::vector<std::uint8_t> Trails(std::size_t count) {
  std::vector<std::uint8_t> pixels(count, 0);
  std::uint32_t state = 99;
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    if ((state >> 24) < 90) pixels[i] = static_cast<std::uint8_t>(1 + (state >> 8) % 215);
    if ((state >> 24) == 200 && i > 0) pixels[i] = pixels[i - 1];
  }
  return pixels;
}

// Runs of a few indices, from one pixel to thousands long, between stretches
// of noise that fill the dictionary, so that runs cross its clearing and
// grow past the longest run it knows.
std::vector<std::uint8_t> Runs(std::size_t count) {
  std::vector<std::uint8_t> pixels(count);
  std::uint32_t state = 4242;
  for (std::size_t i = 0; i < count;) {
    state = state * 1103515245u + 12345u;
    std::size_t length = 1 + (state >> 8) % ((state >> 28) < 4 ? 3000 : 40);
    bool noise = (state >> 24) % 5 == 0;
    auto index = static_cast<std::uint8_t>((state >> 4) % 3);
    for (std::size_t n = 0; n < length && i < count; ++n, ++i) {
      if (noise) state = state * 1103515245u + 12345u;
      pixels[i] = noise ? static_cast<std::uint8_t>(state >> 16) : index;
    }
  }
  return pixels;
}

const Picture kPictures[] = {
    {"one pixel", 1, 1, OneIndex},
    {"two pixels", 2, 1, Noise},
    {"a long run of one index (widths up to 10 bits)", 640, 480, OneIndex},
    {"noise (the dictionary cleared many times)", 640, 480, Noise},
    {"noise, ending as the code width grows", 4217, 1, Noise},
    {"trails", 640, 480, Trails},
    {"trails, a small picture", 64, 48, Trails},
    {"runs of every length across dictionary clears", 640, 480, Runs},
};

// Every picture with 256 colours, and with the small tables of a recording
// (its indices cut to the table's bits; 1 bit still codes with 2).
TEST(GifLzwEncoder, WritesWhatGiflibWrites) {
  GifLzwEncoder encoder;  // one encoder for all: nothing may carry over between pictures
  std::vector<std::uint8_t> blocks;
  for (int bits : {8, 5, 2, 1}) {
    for (const Picture& picture : kPictures) {
      std::vector<std::uint8_t> pixels = picture.make(static_cast<std::size_t>(picture.width) * picture.height);
      for (auto& p : pixels) p = static_cast<std::uint8_t>(p & ((1 << bits) - 1));
      encoder.Encode(pixels.data(), pixels.size(), std::max(2, bits), blocks);
      EXPECT_EQ(blocks, GiflibBlocks(pixels, picture.width, picture.height, bits)) << picture.name << ", " << bits << " bits";
    }
  }
}

TEST(GifLzwEncoder, AnEmptyPictureIsAClearAndAnEndCode) {
  GifLzwEncoder encoder;
  std::vector<std::uint8_t> blocks{1, 2, 3};
  encoder.Encode(nullptr, 0, 8, blocks);
  // 256 then 257, 9 bits each, least significant bit first.
  EXPECT_EQ(blocks, (std::vector<std::uint8_t>{3, 0x00, 0x03, 0x02}));
  encoder.Encode(nullptr, 0, 2, blocks);
  // 4 then 5, 3 bits each.
  EXPECT_EQ(blocks, (std::vector<std::uint8_t>{1, 0x2C}));
}

}  // namespace
}  // namespace vimba
