#include "platform/terminal/sixel_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vimba {
namespace {

// A small sixel decoder, as a terminal reads the image: colour
// definitions, colour selection, sixels, repeats, carriage return ($) and
// next band (-). Pixels never painted stay -1.
struct Decoded {
  int width = 0, height = 0;
  std::vector<int> pixels;                    // colour register per pixel
  std::array<std::array<int, 3>, 256> rgb{};  // percent per register
  std::array<bool, 256> defined{};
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
  d.pixels.assign(static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.height), -1);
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

std::array<std::uint8_t, 768> Registers() {
  std::array<std::uint8_t, 768> regs{};
  for (std::size_t n = 0; n < 256; ++n) {
    regs[3 * n] = static_cast<std::uint8_t>(n % 64);
    regs[3 * n + 1] = static_cast<std::uint8_t>((n / 4) % 64);
    regs[3 * n + 2] = static_cast<std::uint8_t>(63 - n % 64);
  }
  return regs;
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
// single pixels and many colours: decoded, every pixel is its own index, and
// every index used is defined as its register.
TEST(SixelEncoder, DecodesToTheSameIndicesAndRegisters) {
  const auto regs = Registers();
  struct Case {
    int width, height;
    int colours;  // indices drawn from 0..colours-1, mostly 0
  };
  const Case cases[] = {{1, 1, 1}, {8, 6, 2}, {13, 7, 5}, {64, 48, 256}, {100, 13, 40}};
  std::mt19937 random(5);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(c.width * c.height));
    for (auto& v : indices) {
      v = random() % 3 == 0 ? static_cast<std::uint8_t>(random() % static_cast<unsigned>(c.colours)) : 0;
    }
    std::string out;
    EncodeSixel(indices.data(), c.width, c.height, regs.data(), out);
    Decoded d = DecodeSixel(out);
    ASSERT_TRUE(d.ok) << c.width << " x " << c.height;
    ASSERT_EQ(d.width, c.width);
    ASSERT_EQ(d.height, c.height);
    for (std::size_t p = 0; p < indices.size(); ++p) {
      ASSERT_EQ(d.pixels[p], indices[p]) << "pixel " << p << " of " << c.width << " x " << c.height;
      const std::size_t n = indices[p];
      ASSERT_TRUE(d.defined[n]);
      for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(d.rgb[n][k], DacToPercent(regs[3 * n + k]));
    }
  }
}

// A black picture with one lit pixel stays small: runs are counted, not
// spelled out, and colours are only defined where used.
TEST(SixelEncoder, RunsAreCountedAndOnlyUsedColoursDefined) {
  const auto regs = Registers();
  std::vector<std::uint8_t> indices(640 * 480, 0);
  indices[200 * 640 + 300] = 56;
  std::string out;
  EncodeSixel(indices.data(), 640, 480, regs.data(), out);
  EXPECT_LT(out.size(), 1000u);
  Decoded d = DecodeSixel(out);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels[200 * 640 + 300], 56);
  int defined = 0;
  for (bool b : d.defined) defined += b;
  EXPECT_EQ(defined, 2);
}

}  // namespace
}  // namespace vimba
