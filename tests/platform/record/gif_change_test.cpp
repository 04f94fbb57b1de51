#include "platform/record/gif_change.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace vimba {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 16;  // 512 pixels: room for every index and more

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

// The previous screen with the image drawn over it through its colour table.
std::vector<std::array<std::uint8_t, 3>> Compose(const Screen& before, const GifImage& image) {
  std::vector<std::array<std::uint8_t, 3>> shown = Shown(before);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::size_t entry = image.indices[At(x, y, image.width)];
      if (static_cast<int>(entry) == image.transparent) continue;
      EXPECT_LT(entry, image.colours.size());
      if (entry < image.colours.size()) shown[At(image.left + x, image.top + y)] = image.colours[entry];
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
    {"one pixel", [](Screen& s) { s.indices[3 * kWidth + 7] = 40; }, {7, 3, 1, 1}, false},
    // Register 4 shows the trail pixel at x = 4 in a new colour.
    {"a register only", [](Screen& s) { s.registers[4 * 3 + 1] = 9; }, {4, 5, 1, 1}, false},
    // Index 70 shows what index 6 showed (both red 6): not a change.
    {"a new index of the same colour", [](Screen& s) {
       s.indices[5 * kWidth + 6] = 70;
       s.indices[15 * kWidth + 15] = 1;
     }, {15, 15, 1, 1}, false},
    {"bits above the 6-bit DAC value are not shown", [](Screen& s) { s.registers[0] = 0x40; }, {0, 0, 1, 1}, true},
    // The background and the trail between them show colours no changed
    // pixel shows: transparent.
    {"corners", [](Screen& s) {
       s.indices[0] = 9;
       s.indices[kWidth * kHeight - 1] = 9;
     }, {0, 0, kWidth, kHeight}, true},
    {"every pixel changed, all 256 indices", [](Screen& s) {
       for (int y = 0; y < kHeight; ++y) {
         for (int x = 0; x < kWidth; ++x) {
           s.indices[At(x, y)] = static_cast<std::uint8_t>(At(x, y) % 256);
         }
       }
       for (auto& r : s.registers) r = static_cast<std::uint8_t>(63 - r);
     }, {0, 0, kWidth, kHeight}, false},
    // 256 colours on changed pixels (one is a trail pixel erased to black)
    // leave no entry for transparency; the unchanged black pixels inside
    // the rectangle show one of them.
    {"256 colours", [](Screen& s) {
       for (int i = 1; i < 256; ++i) {
         s.registers[At(0, i, 3) + 1] = static_cast<std::uint8_t>(i / 64);
         s.registers[At(0, i, 3) + 2] = 1;
       }
       for (int p = 1; p < 256; ++p) s.indices[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p);
       s.indices[At(2, 5)] = 0;
       s.indices[At(0, 8)] = static_cast<std::uint8_t>(At(2, 5));
     }, {0, 0, kWidth, 9}, false},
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
    EXPECT_LE(image.colours.size(), std::size_t{1} << TableBits(image));
    EXPECT_EQ(Compose(before, image), Shown(now));
  }
}

// The table holds each colour once, however many indices show it, and only
// the colours of changed pixels; an unchanged pixel inside the rectangle
// takes its own colour's entry where there is one, and transparency where
// there is none.
TEST(GifChange, OneEntryPerColourAndUnchangedPixelsKeepTheirColour) {
  Screen before = Trails();
  Screen now = before;
  // Indices 0 and 64 both show black; 1 and 65 both red 1.
  now.indices[5 * kWidth + 2] = 64;  // a trail pixel erased
  now.indices[5 * kWidth + 8] = 1;
  now.indices[6 * kWidth + 2] = 65;
  now.indices[6 * kWidth + 5] = 1;
  GifImage image;
  ChangeImage(before.picture(), now.picture(), image);
  EXPECT_EQ(Compose(before, image), Shown(now));
  ASSERT_EQ(image.transparent, 2);
  EXPECT_EQ(image.colours, (std::vector<std::array<std::uint8_t, 3>>{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(TableBits(image), 2);
  // Row 5 from x = 2: the erased pixel (black), trail pixels 3..7
  // unchanged in colours the table lacks, the new red 1.
  const std::vector<std::uint8_t> row(image.indices.begin(), image.indices.begin() + image.width);
  EXPECT_EQ(row, (std::vector<std::uint8_t>{0, 2, 2, 2, 2, 2, 1}));
  // Row 6: red 1, the unchanged black background in its own entry.
  const std::vector<std::uint8_t> next(image.indices.begin() + image.width, image.indices.end());
  EXPECT_EQ(next, (std::vector<std::uint8_t>{1, 0, 0, 1, 0, 0, 0}));
}

TEST(GifChange, TheFirstFrameIsWholeInTheColoursUsed) {
  Screen s = Trails();
  GifImage image;
  WholeImage(s.picture(), image);
  EXPECT_EQ((std::array{image.left, image.top, image.width, image.height, image.transparent}),
            (std::array{0, 0, kWidth, kHeight, -1}));
  EXPECT_EQ(image.colours.size(), 8u);  // black and the trail's reds 2..8
  EXPECT_EQ(TableBits(image), 3);
  EXPECT_EQ(Compose(Screen{}, image), Shown(s));
}

TEST(GifChange, TheTableIsAPowerOfTwoFromTwoEntries) {
  const std::pair<std::size_t, int> cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {17, 5}, {129, 8}, {256, 8}};
  for (auto [colours, bits] : cases) {
    GifImage image;
    image.colours.resize(colours);
    EXPECT_EQ(TableBits(image), bits) << colours;
  }
}

}  // namespace
}  // namespace vimba
