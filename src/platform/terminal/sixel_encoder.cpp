#include "platform/terminal/sixel_encoder.h"

#include <array>
#include <bitset>
#include <charconv>
#include <vector>

namespace vimba {

namespace {

void AppendNumber(int n, std::string& out) {
  char digits[12];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end);
}

// `count` copies of the sixel `c` (0..63): a repeat introducer from four on,
// where it is shorter.
void AppendRun(int count, int c, std::string& out) {
  const char ch = static_cast<char>('?' + c);
  if (count >= 4) {
    out += '!';
    AppendNumber(count, out);
    out += ch;
  } else {
    out.append(static_cast<std::size_t>(count), ch);
  }
}

}  // namespace

int DacToPercent(std::uint8_t dac) { return ((dac & 0x3F) * 200 + 63) / 126; }

void EncodeSixel(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
                 std::string& out) {
  const auto wide = static_cast<std::size_t>(width);
  // The colours the picture uses.
  std::bitset<256> used;
  for (std::size_t i = 0; i < wide * static_cast<std::size_t>(height); ++i) used.set(indices[i]);

  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(width, out);
  out += ';';
  AppendNumber(height, out);
  for (std::size_t n = 0; n < 256; ++n) {
    if (!used.test(n)) continue;
    out += '#';
    AppendNumber(static_cast<int>(n), out);
    out += ";2;";
    for (int k = 0; k < 3; ++k) {
      if (k > 0) out += ';';
      AppendNumber(DacToPercent(registers[3 * n + static_cast<std::size_t>(k)]), out);
    }
  }

  // Per band: each colour's first and last column, then its row of sixels.
  std::array<int, 256> first{}, last{};
  std::vector<std::uint8_t> bits(wide);
  for (int top = 0; top < height; top += 6) {
    const int rows = std::min(6, height - top);
    first.fill(width);
    last.fill(-1);
    std::vector<std::uint8_t> present;
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* row = indices + static_cast<std::size_t>(top + r) * wide;
      for (int x = 0; x < width; ++x) {
        const std::uint8_t c = row[x];
        if (last[c] < 0) present.push_back(c);
        first[c] = std::min(first[c], x);
        last[c] = std::max(last[c], x);
      }
    }
    bool firstColour = true;
    for (std::uint8_t c : present) {
      const int from = first[c], to = last[c];
      for (int x = from; x <= to; ++x) {
        std::uint8_t b = 0;
        for (int r = 0; r < rows; ++r) {
          if (indices[static_cast<std::size_t>(top + r) * wide + static_cast<std::size_t>(x)] == c) {
            b = static_cast<std::uint8_t>(b | (1u << r));
          }
        }
        bits[static_cast<std::size_t>(x)] = b;
      }
      if (!firstColour) out += '$';  // back to the band's start
      firstColour = false;
      out += '#';
      AppendNumber(c, out);
      if (from > 0) AppendRun(from, 0, out);
      for (int x = from; x <= to;) {
        const std::uint8_t b = bits[static_cast<std::size_t>(x)];
        int run = 1;
        while (x + run <= to && bits[static_cast<std::size_t>(x + run)] == b) ++run;
        AppendRun(run, b, out);
        x += run;
      }
    }
    if (top + 6 < height) out += '-';  // the next band
  }
  out += "\x1b\\";
}

}  // namespace vimba
