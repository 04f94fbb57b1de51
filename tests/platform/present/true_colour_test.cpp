#include "platform/present/true_colour.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace vimba {
namespace {

constexpr TrueColourFormat kDepth16{0xF800, 0x07E0, 0x001F, 16, true};
constexpr TrueColourFormat kDepth24{0xFF0000, 0x00FF00, 0x0000FF, 32, true};
constexpr TrueColourFormat kDepth30{0x3FF00000, 0x000FFC00, 0x000003FF, 32, true};
constexpr TrueColourFormat kBgr24{0x0000FF, 0x00FF00, 0xFF0000, 32, true};

// Each channel is rounded to its mask's width: the ends stay black and
// white, the steps in between the nearest the depth has.
TEST(TrueColour, EachChannelIsRoundedToItsMasksBits) {
  struct Case {
    TrueColourFormat format;
    std::uint32_t argb, pixel;
    const char* what;
  };
  const Case cases[] = {
      {kDepth16, 0xFF000000, 0x0000, "565: black"},
      {kDepth16, 0xFFFFFFFF, 0xFFFF, "565: white"},
      {kDepth16, 0xFFFF0000, 0xF800, "565: red"},
      {kDepth16, 0xFF00FF00, 0x07E0, "565: green, six bits"},
      {kDepth16, 0xFF0482FB, (0u << 11) | (32u << 5) | 31u,
       "565: 4 -> 0, 130 -> 32 of 63, 251 -> 31 of 31"},
      {kDepth16, 0xFF080404, (1u << 11) | (1u << 5) | 0u,
       "565: 8 -> 1 of 31, 4 -> 1 of 63, 4 -> 0 of 31"},
      {kDepth30, 0xFFFFFFFF, 0x3FFFFFFF, "10-10-10: white"},
      {kDepth30, 0xFF0482FB, (16u << 20) | (522u << 10) | 1007u,
       "10-10-10: 4 -> 16, 130 -> 522, 251 -> 1007"},
      {kDepth24, 0xFF0482FB, 0x0482FB, "8-8-8: as it is"},
      {kBgr24, 0xFF0482FB, 0xFB8204, "8-8-8 with blue high: the channels swap"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Writable(c.format)) << c.what;
    EXPECT_EQ(TrueColourWriter(c.format).Pixel(c.argb), c.pixel) << c.what;
  }
}

// Masks the writer cannot place refuse the visual; 8-8-8 in this machine's
// own 32-bit words needs no conversion at all.
TEST(TrueColour, OnlyMasksOfOneRunEachApartFitInThePixel) {
  EXPECT_FALSE(Writable({0xF800, 0x07E0, 0x001F, 12, true})) << "no such pixel size";
  EXPECT_FALSE(Writable({0xF800, 0x0FE0, 0x001F, 16, true})) << "red and green overlap";
  EXPECT_FALSE(Writable({0xF0F0, 0x0700, 0x000F, 16, true})) << "red in two runs";
  EXPECT_FALSE(Writable({0, 0, 0, 8, true})) << "a pseudo-colour visual has no masks";
  EXPECT_FALSE(Writable({0xFF0000, 0xFF00, 0xFF, 16, true})) << "red above the pixel";
  EXPECT_TRUE(Writable({0xE0, 0x1C, 0x03, 8, true})) << "3-3-2";
  const bool little = std::endian::native == std::endian::little;
  EXPECT_TRUE(IsNativeRgb({0xFF0000, 0xFF00, 0xFF, 32, little}));
  EXPECT_FALSE(IsNativeRgb({0xFF0000, 0xFF00, 0xFF, 32, !little})) << "the other byte order";
  EXPECT_FALSE(IsNativeRgb(kDepth30));
  EXPECT_FALSE(IsNativeRgb(kBgr24));
}

// Rows land at the output's pitch in the server's byte order; the padding
// after each row is untouched.
TEST(TrueColour, WritesEveryPixelInTheServersByteOrderAtThePitch) {
  const std::uint32_t argb[] = {0xFFFF0000, 0xFF0000FF, 0,
                                0xFFFFFFFF, 0xFF00FF00, 0};  // pitch: 3 pixels
  std::vector<std::uint8_t> out(2 * 6, 0xAA);
  TrueColourWriter(kDepth16).Write(argb, 3 * 4, 2, 2, out.data(), 6);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0x00, 0xF8, 0x1F, 0x00, 0xAA, 0xAA,  //
                                            0xFF, 0xFF, 0xE0, 0x07, 0xAA, 0xAA}));
  TrueColourFormat bigEndian = kDepth30;
  bigEndian.lowByteFirst = false;
  std::vector<std::uint8_t> word(4);
  TrueColourWriter(bigEndian).Write(argb, 4, 1, 1, word.data(), 4);
  EXPECT_EQ(word, (std::vector<std::uint8_t>{0x3F, 0xF0, 0x00, 0x00}));
}

}  // namespace
}  // namespace vimba
