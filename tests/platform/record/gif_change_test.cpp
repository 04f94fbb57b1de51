#include "platform/record/gif_change.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vimba {
namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 16;  // 256 pixels: room for every index

// The place of pixel (x, y) in a picture `width` pixels wide.
std::size_t At(int x, int y, int width = kWidth) {
  return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

struct Screen {
  std::vector<std::uint8_t> indices = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  std::array<std::uint8_t, 768> registers{};
  Picture picture() const { return {kWidth, kHeight, indices.data(), registers.data()}; }
};

// A register triple as shown: the 6-bit DAC values.
std::array<std::uint8_t, 3> Colour(const std::uint8_t* rgb) {
  return {static_cast<std::uint8_t>(rgb[0] & 0x3F), static_cast<std::uint8_t>(rgb[1] & 0x3F),
          static_cast<std::uint8_t>(rgb[2] & 0x3F)};
}

// The shown colour of each pixel.
std::vector<std::array<std::uint8_t, 3>> Shown(const Screen& s) {
  std::vector<std::array<std::uint8_t, 3>> shown;
  for (std::uint8_t i : s.indices) shown.push_back(Colour(s.registers.data() + i * 3u));
  return shown;
}

// The previous screen with the image drawn over it through the current registers.
std::vector<std::array<std::uint8_t, 3>> Compose(const Screen& before, const Screen& now, const GifImage& image) {
  std::vector<std::array<std::uint8_t, 3>> shown = Shown(before);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      int index = image.indices[At(x, y, image.width)];
      if (index == image.transparent) continue;
      shown[At(image.left + x, image.top + y)] =
          Colour(now.registers.data() + At(0, index, 3));
    }
  }
  return shown;
}

Screen Trails() {
  Screen s;
  for (int i = 0; i < 256; ++i) s.registers[At(0, i, 3)] = static_cast<std::uint8_t>(i % 64);
  for (int x = 2; x < 9; ++x) s.indices[At(x, 5)] = static_cast<std::uint8_t>(x);
  return s;
}

struct Case {
  const char* name;
  void (*change)(Screen&);
  std::array<int, 4> rectangle;  // left, top, width, height
  bool transparent;
};

const Case kCases[] = {
    {"nothing changed: one transparent pixel", [](Screen&) {}, {0, 0, 1, 1}, true},
    {"one pixel", [](Screen& s) { s.indices[3 * kWidth + 7] = 40; }, {7, 3, 1, 1}, true},
    // Register 4 shows the trail pixel at x = 4 in a new colour.
    {"a register only", [](Screen& s) { s.registers[4 * 3 + 1] = 9; }, {4, 5, 1, 1}, true},
    // Index 70 shows what index 6 showed (both red 6): not a change.
    {"a new index of the same colour", [](Screen& s) {
       s.indices[5 * kWidth + 6] = 70;
       s.indices[15 * kWidth + 15] = 1;
     }, {15, 15, 1, 1}, true},
    {"bits above the 6-bit DAC value are not shown", [](Screen& s) { s.registers[0] = 0x40; }, {0, 0, 1, 1}, true},
    {"corners", [](Screen& s) {
       s.indices[0] = 9;
       s.indices[kWidth * kHeight - 1] = 9;
     }, {0, 0, kWidth, kHeight}, true},
    // Every index on a changed pixel: no index is free for transparency.
    {"all 256 indices changed", [](Screen& s) {
       for (int y = 0; y < kHeight; ++y) {
         for (int x = 0; x < kWidth; ++x) {
           s.indices[At(x, y)] = static_cast<std::uint8_t>(At(x, y) % 256);
         }
       }
       for (auto& r : s.registers) r = static_cast<std::uint8_t>(63 - r);
     }, {0, 0, kWidth, kHeight}, false},
};

TEST(GifChange, TheImageOverThePreviousFrameShowsTheCurrentOne) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Screen before = Trails();
    Screen now = before;
    c.change(now);
    GifImage image;
    ChangeImage(before.picture(), now.picture(), image);
    EXPECT_EQ((std::array{image.left, image.top, image.width, image.height}), c.rectangle);
    EXPECT_EQ(image.transparent >= 0, c.transparent);
    ASSERT_EQ(image.indices.size(), static_cast<std::size_t>(image.width * image.height));
    EXPECT_EQ(Compose(before, now, image), Shown(now));
  }
}

TEST(GifChange, TheTransparentIndexIsNoChangedPixelsAndUnchangedRunsStayWhole) {
  Screen before = Trails();
  Screen now = before;
  // Changed pixels use indices 0 (a trail erased) and 1; the lowest free one is 2.
  now.indices[5 * kWidth + 2] = 0;
  now.indices[5 * kWidth + 8] = 1;
  now.indices[6 * kWidth + 2] = 1;
  GifImage image;
  ChangeImage(before.picture(), now.picture(), image);
  EXPECT_EQ(image.transparent, 2);
  EXPECT_EQ(Compose(before, now, image), Shown(now));
  // Row 5 from x = 2: the erased pixel, trail pixels 3..7 unchanged, the new 1.
  const std::vector<std::uint8_t> row(image.indices.begin(), image.indices.begin() + image.width);
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0, 2, 2, 2, 2, 2, 1}));
  // Row 6: the new 1, then unchanged background: not a run of its own
  // index 0, so transparent.
  const std::vector<std::uint8_t> next(image.indices.begin() + image.width, image.indices.end());
  EXPECT_EQ(next, (std::vector<std::uint8_t>{1, 2, 2, 2, 2, 2, 2}));
}

TEST(GifChange, TheFirstFrameIsWhole) {
  Screen s = Trails();
  GifImage image;
  WholeImage(s.picture(), image);
  EXPECT_EQ((std::array{image.left, image.top, image.width, image.height, image.transparent}),
            (std::array{0, 0, kWidth, kHeight, -1}));
  EXPECT_EQ(image.indices, s.indices);
}

}  // namespace
}  // namespace vimba
