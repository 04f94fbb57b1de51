#include "platform/terminal/sixel_encoder.h"

#include <array>
#include <algorithm>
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

void SixelEncoder::Encode(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
                          std::string& out) {
  const auto wide = static_cast<std::size_t>(width);
  // Each index's sixel colour. Colour 0 is the background, the colour that
  // index 0 (the screen's background) shows: black, and with it the
  // hundreds of other indices that show black, which are never written.
  // Every other colour shown is one sixel colour from 1 on, numbered as
  // indices first show it; 256 indices need at most 256 colours.
  std::array<std::uint8_t, 256> colourOf{};
  std::array<std::uint32_t, 256> shown{};  // the 18-bit DAC colour of each sixel colour
  int colours = 0;
  for (std::size_t n = 0; n < 256; ++n) {
    const std::uint8_t* rgb = registers + 3 * n;
    const std::uint32_t dac = static_cast<std::uint32_t>(rgb[0] & 0x3F) << 12 |
                              static_cast<std::uint32_t>(rgb[1] & 0x3F) << 6 | (rgb[2] & 0x3Fu);
    int c = 0;
    while (c < colours && shown[static_cast<std::size_t>(c)] != dac) ++c;
    if (c == colours) shown[static_cast<std::size_t>(colours++)] = dac;
    colourOf[n] = static_cast<std::uint8_t>(c);
  }

  // Per band, in one pass over its pixels: the columns where each colour
  // appears, in order, and its six bits there. Each colour's row of sixels
  // is then written from its columns alone (the gaps as counted blanks), so
  // a band costs its pixels and its output, not colours x width.
  std::array<bool, 256> used{};
  std::array<int, 256> seenAt{};
  if (bits_.size() < 256 * wide) bits_.resize(256 * wide);
  bands_.clear();
  for (int top = 0; top < height; top += 6) {
    const int rows = std::min(6, height - top);
    for (std::uint8_t c : present_) columns_[c].clear();
    present_.clear();
    seenAt.fill(-1);
    const std::uint8_t* band = indices + static_cast<std::size_t>(top) * wide;
    for (std::size_t x = 0; x < wide; ++x) {
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t c = colourOf[band[static_cast<std::size_t>(r) * wide + x]];
        if (c == 0) continue;
        std::uint8_t& b = bits_[c * wide + x];
        if (seenAt[c] != static_cast<int>(x)) {
          if (columns_[c].empty()) present_.push_back(c);
          columns_[c].push_back(static_cast<int>(x));
          seenAt[c] = static_cast<int>(x);
          b = 0;
        }
        b = static_cast<std::uint8_t>(b | (1u << r));
      }
    }
    bool firstColour = true;
    for (std::uint8_t c : present_) {
      used[c] = true;
      if (!firstColour) bands_ += '$';  // back to the band's start
      firstColour = false;
      bands_ += '#';
      AppendNumber(c, bands_);
      const std::vector<int>& at = columns_[c];
      const std::uint8_t* row = bits_.data() + c * wide;
      int next = 0;  // the first column not yet written
      for (std::size_t k = 0; k < at.size();) {
        const int x = at[k];
        if (x > next) AppendRun(x - next, 0, bands_);
        const std::uint8_t b = row[x];
        std::size_t run = 1;
        while (k + run < at.size() && at[k + run] == x + static_cast<int>(run) && row[at[k + run]] == b) ++run;
        AppendRun(static_cast<int>(run), b, bands_);
        k += run;
        next = x + static_cast<int>(run);
      }
    }
    if (top + 6 < height) bands_ += '-';  // the next band
  }

  // Background select 0: the image's whole raster starts in colour 0, so
  // the background's pixels need no sixels. Then the colours the bands use.
  out += "\x1bP0;0;0q\"1;1;";
  AppendNumber(width, out);
  out += ';';
  AppendNumber(height, out);
  used[0] = true;
  for (std::size_t c = 0; c < static_cast<std::size_t>(colours); ++c) {
    if (!used[c]) continue;
    out += '#';
    AppendNumber(static_cast<int>(c), out);
    out += ";2;";
    for (int k = 2; k >= 0; --k) {
      AppendNumber(DacToPercent(static_cast<std::uint8_t>(shown[c] >> (6 * k))), out);
      if (k > 0) out += ';';
    }
  }
  out += bands_;
  out += "\x1b\\";
}

}  // namespace vimba
