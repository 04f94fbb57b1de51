#include "platform/terminal/sixel_encoder.h"

#include <array>
#include <algorithm>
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

  // Per band, in one pass over its pixels: the columns where each colour
  // appears, in order, and its six bits there. Each colour's row of sixels
  // is then written from its columns alone (the gaps as counted blanks), so
  // a band costs its pixels and its output, not colours x width.
  std::array<std::vector<int>, 256> columns;
  std::array<int, 256> seenAt{};
  std::vector<std::uint8_t> bits(256 * wide);
  std::vector<std::uint8_t> present;
  for (int top = 0; top < height; top += 6) {
    const int rows = std::min(6, height - top);
    for (std::uint8_t c : present) columns[c].clear();
    present.clear();
    seenAt.fill(-1);
    for (int x = 0; x < width; ++x) {
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t c = indices[static_cast<std::size_t>(top + r) * wide + static_cast<std::size_t>(x)];
        std::uint8_t& b = bits[c * wide + static_cast<std::size_t>(x)];
        if (seenAt[c] != x) {
          if (columns[c].empty()) present.push_back(c);
          columns[c].push_back(x);
          seenAt[c] = x;
          b = 0;
        }
        b = static_cast<std::uint8_t>(b | (1u << r));
      }
    }
    bool firstColour = true;
    for (std::uint8_t c : present) {
      if (!firstColour) out += '$';  // back to the band's start
      firstColour = false;
      out += '#';
      AppendNumber(c, out);
      const std::vector<int>& at = columns[c];
      const std::uint8_t* row = bits.data() + c * wide;
      int next = 0;  // the first column not yet written
      for (std::size_t k = 0; k < at.size();) {
        const int x = at[k];
        if (x > next) AppendRun(x - next, 0, out);
        const std::uint8_t b = row[x];
        std::size_t run = 1;
        while (k + run < at.size() && at[k + run] == x + static_cast<int>(run) && row[at[k + run]] == b) ++run;
        AppendRun(static_cast<int>(run), b, out);
        k += run;
        next = x + static_cast<int>(run);
      }
    }
    if (top + 6 < height) out += '-';  // the next band
  }
  out += "\x1b\\";
}

}  // namespace vimba
