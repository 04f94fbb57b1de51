#include "platform/terminal/sixel_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vimba {
namespace {

// A small sixel decoder, as a terminal reads the image: background select,
// colour definitions, colour selection, sixels, repeats, carriage return ($)
// and next band (-). With an opaque background (selector 0 or 2) the raster
// starts as colour 0; pixels never painted on a transparent one stay -1.
struct Decoded {
  int width = 0, height = 0;
  std::vector<int> pixels;                                  // colour register per pixel
  std::array<std::array<int, 3>, kMaxSixelColours> rgb{};  // percent per register
  std::array<bool, kMaxSixelColours> defined{};
  bool ok = false;
};

int ReadNumber(const std::string& s, std::size_t& i) {
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  return n;
}

Decoded DecodeSixel(const std::string& s) {
  Decoded d;
  std::size_t i = s.find("\x1bP");
  if (i == std::string::npos) return d;
  i += 2;
  ReadNumber(s, i);
  const bool transparent = s[i] == ';' && s[i + 1] == '1';
  i = s.find('q', i);
  if (i == std::string::npos) return d;
  ++i;
  if (s[i] == '"') {
    ++i;
    ReadNumber(s, i);
    ++i;
    ReadNumber(s, i);
    ++i;
    d.width = ReadNumber(s, i);
    ++i;
    d.height = ReadNumber(s, i);
  }
  d.pixels.assign(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), transparent ? -1 : 0);
  int x = 0, band = 0, colour = 0;
  auto paint = [&](int bits, int count) {
    for (int k = 0; k < count; ++k, ++x) {
      for (int r = 0; r < 6; ++r) {
        int y = band * 6 + r;
        if ((bits >> r & 1) && x < d.width && y < d.height) d.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(d.width) + static_cast<std::size_t>(x)] = colour;
      }
    }
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '\x1b') {
      d.ok = s.compare(i, 2, "\x1b\\") == 0;
      return d;
    }
    if (c == '#') {
      ++i;
      colour = ReadNumber(s, i);
      if (colour >= kMaxSixelColours) {
        ADD_FAILURE() << "colour " << colour << " past the registers";
        return d;
      }
      if (i < s.size() && s[i] == ';') {
        ++i;
        int system = ReadNumber(s, i);
        EXPECT_EQ(system, 2);  // RGB
        for (int k = 0; k < 3; ++k) {
          ++i;
          d.rgb[static_cast<std::size_t>(colour)][static_cast<std::size_t>(k)] = ReadNumber(s, i);
        }
        d.defined[static_cast<std::size_t>(colour)] = true;
      }
    } else if (c == '!') {
      ++i;
      int count = ReadNumber(s, i);
      paint(s[i++] - '?', count);
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c >= '?' && c <= '~') {
      paint(c - '?', 1);
      ++i;
    } else {
      ADD_FAILURE() << "unexpected byte " << int(c);
      return d;
    }
  }
  return d;
}

// Registers where no two indices show the same colour and none shows black.
std::array<std::uint8_t, 768> DistinctRegisters() {
  std::array<std::uint8_t, 768> regs{};
  for (std::size_t n = 0; n < 256; ++n) {
    regs[3 * n] = static_cast<std::uint8_t>(n % 64);
    regs[3 * n + 1] = static_cast<std::uint8_t>((n / 4) % 64);
    regs[3 * n + 2] = static_cast<std::uint8_t>(63 - n % 64);
  }
  return regs;
}

// Registers as the animation has them: a few greys, each shown by several
// indices, and every other index black (0 among them).
std::array<std::uint8_t, 768> SharedRegisters() {
  std::array<std::uint8_t, 768> regs{};
  for (std::size_t n = 2; n < 256; n += 3) {
    const auto grey = static_cast<std::uint8_t>(63 - 4 * (n % 16));
    regs[3 * n] = regs[3 * n + 1] = regs[3 * n + 2] = grey;
  }
  regs[3 * 200] = 0x40;  // only the DAC's six bits count: black
  regs[3 * 200 + 1] = 0x80;
  regs[3 * 200 + 2] = 0xC0;
  return regs;
}

// The colour pixel `p` shows in the decoded image, as sixel percents.
std::array<int, 3> ShownAt(const Decoded& d, std::size_t p) {
  const int colour = d.pixels[p];
  if (colour < 0 || !d.defined[static_cast<std::size_t>(colour)]) return {-1, -1, -1};
  return d.rgb[static_cast<std::size_t>(colour)];
}

std::array<int, 3> PercentOf(const std::uint8_t* rgb) {
  return {DacToPercent(rgb[0]), DacToPercent(rgb[1]), DacToPercent(rgb[2])};
}

int DefinedColours(const Decoded& d) {
  int defined = 0;
  for (bool b : d.defined) defined += b;
  return defined;
}

TEST(SixelEncoder, DacValuesBecomePercent) {
  EXPECT_EQ(DacToPercent(0), 0);
  EXPECT_EQ(DacToPercent(63), 100);
  EXPECT_EQ(DacToPercent(32), 51);  // 50.8
  EXPECT_EQ(DacToPercent(1), 2);    // 1.59
  for (int v = 0; v < 64; ++v) EXPECT_EQ(DacToPercent(static_cast<std::uint8_t>(v)), std::lround(v * 100.0 / 63)) << v;
  EXPECT_EQ(DacToPercent(0x40 | 63), 100);  // only the DAC's six bits count
}

// Pictures whose height is and is not a whole number of bands, with runs,
// single pixels and many colours, in registers of 256 distinct colours
// (index 0, the background, blue) and in registers where many indices share
// a colour: decoded, every pixel shows its index's colour, and each colour
// shown is defined once.
TEST(SixelEncoder, DecodesToTheColoursShown) {
  const std::array<std::uint8_t, 768> tables[] = {DistinctRegisters(), SharedRegisters()};
  struct Case {
    int width, height;
    int colours;  // indices drawn from 0..colours-1, mostly 0
  };
  const Case cases[] = {{1, 1, 1}, {8, 6, 2}, {13, 7, 5}, {64, 48, 256}, {100, 13, 40}};
  std::mt19937 random(5);
  SixelEncoder encoder;  // one for all: nothing may carry over between pictures
  for (const auto& regs : tables) {
    for (const Case& c : cases) {
      std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.width * c.height));
      for (auto& v : indices) {
        v = random() % 3 == 0 ? static_cast<std::uint8_t>(random() % static_cast<unsigned>(c.colours)) : 0;
      }
      std::string out;
      encoder.Encode(indices.data(), c.width, c.height, regs.data(), out);
      Decoded d = DecodeSixel(out);
      ASSERT_TRUE(d.ok) << c.width << " x " << c.height;
      ASSERT_EQ(d.width, c.width);
      ASSERT_EQ(d.height, c.height);
      std::set<std::array<int, 3>> shown{PercentOf(regs.data())};  // the background's, always defined
      for (std::size_t p = 0; p < indices.size(); ++p) {
        const std::array<int, 3> want = PercentOf(regs.data() + 3 * indices[p]);
        ASSERT_EQ(ShownAt(d, p), want) << "pixel " << p << " of " << c.width << " x " << c.height;
        shown.insert(want);
      }
      EXPECT_EQ(DefinedColours(d), static_cast<int>(shown.size())) << "one sixel colour per colour shown";
    }
  }
}

// Black, index 0's colour, is the background: hundreds of indices that show
// black, and the pixels showing them, cost nothing; runs are counted, not
// spelled out.
TEST(SixelEncoder, BlackIsTheBackgroundAndRunsAreCounted) {
  const auto regs = SharedRegisters();
  std::vector<std::uint8_t> indices(640 * 480);
  for (std::size_t p = 0; p < indices.size(); ++p) indices[p] = static_cast<std::uint8_t>(3 * (p % 85));
  indices[200 * 640 + 300] = 56;
  for (int x = 10; x < 630; ++x) indices[6 * 640 + static_cast<std::size_t>(x)] = 5;  // a line of one grey
  std::string out;
  SixelEncoder().Encode(indices.data(), 640, 480, regs.data(), out);
  EXPECT_LT(out.size(), 200u);
  Decoded d = DecodeSixel(out);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(ShownAt(d, 200 * 640 + 300), PercentOf(regs.data() + 3 * 56));
  EXPECT_EQ(ShownAt(d, 6 * 640 + 10), PercentOf(regs.data() + 3 * 5));
  EXPECT_EQ(ShownAt(d, 0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(DefinedColours(d), 3);
}

TEST(SixelEncoder, BytesBecomePercent) {
  for (int v = 0; v < 256; ++v) EXPECT_EQ(ByteToPercent(static_cast<std::uint8_t>(v)), std::lround(v * 100.0 / 255)) << v;
}

std::array<int, 3> PercentOfPixel(std::uint32_t pixel) {
  return {ByteToPercent(static_cast<std::uint8_t>(pixel >> 16)), ByteToPercent(static_cast<std::uint8_t>(pixel >> 8)),
          ByteToPercent(static_cast<std::uint8_t>(pixel))};
}

int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  int d = 0;
  for (std::size_t k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
  return d;
}

// A picture scaled sharp, in 32-bit colour: every pixel shows its colour as
// percent, black is the background (colour 0, never painted), each colour
// shown is defined once. With more colours than the terminal has registers,
// as many are defined as it has, and a pixel past them shows the nearest.
TEST(SixelEncoder, ThirtyTwoBitColourWithinTheRegisters) {
  struct Case {
    int width, height;
    int distinct;   // colours drawn from (besides black)
    int registers;  // the terminal's
  };
  const Case cases[] = {{1, 1, 1, 256}, {13, 7, 5, 256}, {160, 50, 600, 1024}, {160, 50, 600, 256}, {64, 30, 40, 16}};
  std::mt19937 random(9);
  SixelEncoder encoder;  // one for all: nothing may carry over between pictures
  for (const Case& c : cases) {
    std::vector<std::uint32_t> palette;
    std::set<std::array<int, 3>> percents;
    while (static_cast<int>(palette.size()) < c.distinct) {
      const std::uint32_t colour = 0xFF000000u | (static_cast<std::uint32_t>(random()) & 0xFFFFFF);
      if (PercentOfPixel(colour) == std::array<int, 3>{0, 0, 0} || !percents.insert(PercentOfPixel(colour)).second) {
        continue;
      }
      palette.push_back(colour);
    }
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width * c.height), 0xFF000000u);
    for (auto& p : pixels) {
      if (random() % 2 == 0) p = palette[random() % palette.size()];
    }
    std::string out;
    encoder.EncodeRgb(pixels.data(), c.width, c.height, c.registers, out);
    Decoded d = DecodeSixel(out);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, c.width);
    std::vector<std::array<int, 3>> defined;
    for (int k = 0; k < kMaxSixelColours; ++k) {
      if (d.defined[static_cast<std::size_t>(k)]) defined.push_back(d.rgb[static_cast<std::size_t>(k)]);
    }
    EXPECT_LE(static_cast<int>(defined.size()), c.registers);
    EXPECT_EQ(d.rgb[0], (std::array<int, 3>{0, 0, 0})) << "colour 0 is black";
    std::set<std::array<int, 3>> drawn{{0, 0, 0}};  // black, the background, is always defined
    for (std::uint32_t p : pixels) drawn.insert(PercentOfPixel(p));
    const bool fits = static_cast<int>(drawn.size()) <= c.registers;
    for (std::size_t p = 0; p < pixels.size(); ++p) {
      const std::array<int, 3> want = PercentOfPixel(pixels[p]);
      const std::array<int, 3> shown = ShownAt(d, p);
      if (fits) {
        ASSERT_EQ(shown, want) << "pixel " << p;
        continue;
      }
      int nearest = std::numeric_limits<int>::max();
      for (const auto& colour : defined) nearest = std::min(nearest, Distance(colour, want));
      ASSERT_EQ(Distance(shown, want), nearest) << "pixel " << p << " does not show the nearest colour";
    }
    if (fits) {
      EXPECT_EQ(defined.size(), drawn.size()) << "one sixel colour per colour shown";
    } else {
      EXPECT_EQ(static_cast<int>(defined.size()), c.registers) << "every register used";
    }
  }
}

}  // namespace
}  // namespace vimba
