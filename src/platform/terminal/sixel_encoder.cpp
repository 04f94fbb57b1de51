#include "platform/terminal/sixel_encoder.h"

#include <algorithm>
#include <charconv>
#include <limits>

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

constexpr std::uint16_t kNoColour = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kPercents = 101;

}  // namespace

int DacToPercent(std::uint8_t dac) { return ((dac & 0x3F) * 200 + 63) / 126; }

int ByteToPercent(std::uint8_t value) { return (value * 200 + 255) / 510; }

template <typename ColourAt>
void SixelEncoder::EncodeBands(int width, int height, ColourAt colourAt) {
  // Per band, in one pass over its pixels: the columns where each colour
  // appears, in order, and its six bits there. Each colour's row of sixels
  // is then written from its columns alone (the gaps as counted blanks), so
  // a band costs its pixels and its output, not colours x width.
  const auto wide = static_cast<std::size_t>(width);
  const std::size_t count = colours_.size();
  if (columns_.size() < count) columns_.resize(count);
  if (bits_.size() < count * wide) bits_.resize(count * wide);
  seenAt_.assign(count, -1);
  used_.assign(count, 0);
  present_.clear();
  bands_.clear();
  for (int top = 0; top < height; top += 6) {
    const int rows = std::min(6, height - top);
    for (std::uint16_t c : present_) {
      columns_[c].clear();
      seenAt_[c] = -1;
    }
    present_.clear();
    const std::size_t band = static_cast<std::size_t>(top) * wide;
    for (std::size_t x = 0; x < wide; ++x) {
      for (int r = 0; r < rows; ++r) {
        const std::uint16_t c = colourAt(band + static_cast<std::size_t>(r) * wide + x);
        if (c == 0) continue;
        std::uint8_t& b = bits_[c * wide + x];
        if (seenAt_[c] != static_cast<int>(x)) {
          if (columns_[c].empty()) present_.push_back(c);
          columns_[c].push_back(static_cast<int>(x));
          seenAt_[c] = static_cast<int>(x);
          b = 0;
        }
        b = static_cast<std::uint8_t>(b | (1u << r));
      }
    }
    bool firstColour = true;
    for (std::uint16_t c : present_) {
      used_[c] = 1;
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
  for (std::uint16_t c : present_) columns_[c].clear();
  used_[0] = 1;  // the background
}

void SixelEncoder::AppendImage(int width, int height, std::string& out) const {
  // Background select 0: the image's whole raster starts in colour 0, so
  // the background's pixels need no sixels. Then the colours the bands use.
  out += "\x1bP0;0;0q\"1;1;";
  AppendNumber(width, out);
  out += ';';
  AppendNumber(height, out);
  for (std::size_t c = 0; c < colours_.size(); ++c) {
    if (!used_[c]) continue;
    out += '#';
    AppendNumber(static_cast<int>(c), out);
    out += ";2;";
    AppendNumber(colours_[c][0], out);
    out += ';';
    AppendNumber(colours_[c][1], out);
    out += ';';
    AppendNumber(colours_[c][2], out);
  }
  out += bands_;
  out += "\x1b\\";
}

void SixelEncoder::Encode(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
                          std::string& out) {
  // Each index's sixel colour. Colour 0 is the background, the colour that
  // index 0 (the screen's background) shows: black, and with it the
  // hundreds of other indices that show black, which are never written.
  // Every other colour shown is one sixel colour from 1 on, numbered as
  // indices first show it; 256 indices need at most 256 colours.
  std::array<std::uint16_t, 256> colourOf{};
  std::array<std::uint32_t, 256> shown{};  // the 18-bit DAC colour of each sixel colour
  colours_.clear();
  for (std::size_t n = 0; n < 256; ++n) {
    const std::uint8_t* rgb = registers + 3 * n;
    const std::uint32_t dac = static_cast<std::uint32_t>(rgb[0] & 0x3F) << 12 |
                              static_cast<std::uint32_t>(rgb[1] & 0x3F) << 6 | (rgb[2] & 0x3Fu);
    std::size_t c = 0;
    while (c < colours_.size() && shown[c] != dac) ++c;
    if (c == colours_.size()) {
      shown[c] = dac;
      colours_.push_back({static_cast<std::uint8_t>(DacToPercent(rgb[0])),
                          static_cast<std::uint8_t>(DacToPercent(rgb[1])),
                          static_cast<std::uint8_t>(DacToPercent(rgb[2]))});
    }
    colourOf[n] = static_cast<std::uint16_t>(c);
  }
  EncodeBands(width, height, [&](std::size_t p) { return colourOf[indices[p]]; });
  AppendImage(width, height, out);
}

// The sixel colour of a pixel: its own, as percent, while there is room for
// more; past the budget the nearest one defined.
std::uint16_t SixelEncoder::ColourFor(std::uint32_t pixel, std::size_t budget) {
  const Percent p{static_cast<std::uint8_t>(ByteToPercent(static_cast<std::uint8_t>(pixel >> 16))),
                  static_cast<std::uint8_t>(ByteToPercent(static_cast<std::uint8_t>(pixel >> 8))),
                  static_cast<std::uint8_t>(ByteToPercent(static_cast<std::uint8_t>(pixel)))};
  const auto key = static_cast<std::uint32_t>((p[0] * kPercents + p[1]) * kPercents + p[2]);
  std::uint16_t& known = colourOfPercent_[key];
  if (known != kNoColour) return known;
  percentsUsed_.push_back(key);
  if (colours_.size() < budget) {
    known = static_cast<std::uint16_t>(colours_.size());
    colours_.push_back(p);
    return known;
  }
  int best = std::numeric_limits<int>::max();
  for (std::size_t c = 0; c < colours_.size(); ++c) {
    int distance = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      const int d = static_cast<int>(colours_[c][k]) - p[k];
      distance += d * d;
    }
    if (distance < best) {
      best = distance;
      known = static_cast<std::uint16_t>(c);
    }
  }
  return known;
}

void SixelEncoder::EncodeRgb(const std::uint32_t* pixels, int width, int height, int colours, std::string& out) {
  const auto budget = static_cast<std::size_t>(std::clamp(colours, 2, kMaxSixelColours));
  if (colourOfPercent_.empty()) colourOfPercent_.assign(kPercents * kPercents * kPercents, kNoColour);
  // Colour 0 is black, the background.
  colours_.assign(1, Percent{0, 0, 0});
  colourOfPercent_[0] = 0;
  percentsUsed_.assign(1, 0);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixelColours_.resize(count);
  std::uint32_t last = 0xFF000000u;  // black: colour 0
  std::uint16_t lastColour = 0;
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint32_t pixel = pixels[p] | 0xFF000000u;
    if (pixel != last) {
      last = pixel;
      lastColour = ColourFor(pixel, budget);
    }
    pixelColours_[p] = lastColour;
  }
  for (std::uint32_t key : percentsUsed_) colourOfPercent_[key] = kNoColour;
  EncodeBands(width, height, [&](std::size_t p) { return pixelColours_[p]; });
  AppendImage(width, height, out);
}

}  // namespace vimba
