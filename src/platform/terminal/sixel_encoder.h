// A picture as one sixel image: colour indices through the 256 colour
// registers (a picture at a whole multiple), or 32-bit colour (a picture
// scaled sharp, whose blended edges have colours no register holds).
//
// Indices are not quantised: the image is written by the colour each pixel
// shows, not by its index. Sixel colour 0 is the colour of index 0, the
// screen's background (black), and is the image's background: the terminal
// starts the whole raster in it (background select 0), so pixels that show
// it cost nothing. Every other colour shown (6-bit DAC values 0..63 as
// percent 0..100) is one sixel colour, however many indices show it.
//
// 32-bit colour is written as sixel names colours, in percent: each colour
// shown, so rounded, is one sixel colour, black the background, up to as
// many as the terminal has registers; past them (a picture of more colours
// than that) a colour takes the nearest one already defined.
//
// Each band of six rows is sent colour by colour, each colour's row of
// sixels run-length coded, starting at its first pixel and ending at its
// last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vimba {

// A 6-bit DAC value (0..63) as a sixel colour percentage (0..100, rounded).
int DacToPercent(std::uint8_t dac);
// An 8-bit colour component (0..255) as a sixel colour percentage, rounded.
int ByteToPercent(std::uint8_t value);

// The most sixel colours an image uses: xterm's most colour registers.
inline constexpr int kMaxSixelColours = 1024;

class SixelEncoder {
 public:
  // Appends the sixel image (DCS ... ST, with raster attributes for square
  // pixels) of `width` x `height` indices, row by row, shown in the colours
  // of `registers` (256 triples of 6-bit DAC values). Buffers are kept
  // between calls, so a picture of the same size allocates nothing.
  void Encode(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
              std::string& out);

  // The same for `width` x `height` pixels 0xAARRGGBB (alpha ignored), in
  // at most `colours` sixel colours (2 to kMaxSixelColours).
  void EncodeRgb(const std::uint32_t* pixels, int width, int height, int colours, std::string& out);

 private:
  using Percent = std::array<std::uint8_t, 3>;
  // The bands of `width` x `height` pixels whose sixel colours
  // `colourAt(pixel)` gives (0 .. colours_.size() - 1), into bands_, the
  // colours used marked in used_.
  template <typename ColourAt>
  void EncodeBands(int width, int height, ColourAt colourAt);
  // The image: raster, the colours used, the bands.
  void AppendImage(int width, int height, std::string& out) const;
  std::uint16_t ColourFor(std::uint32_t pixel, std::size_t budget);

  std::vector<Percent> colours_;                // each sixel colour, in percent
  std::vector<std::vector<int>> columns_;       // per colour: the band's columns where it appears
  std::vector<std::uint8_t> bits_;              // per colour and column: its six bits in the band
  std::vector<std::uint16_t> present_;          // the band's colours, in order of appearance
  std::vector<int> seenAt_;                     // per colour: the last column it was seen in
  std::vector<std::uint8_t> used_;              // per colour: drawn somewhere
  std::string bands_;                           // the sixel data, before the colours are defined
  std::vector<std::uint16_t> pixelColours_;     // 32-bit colour: each pixel's sixel colour
  std::vector<std::uint16_t> colourOfPercent_;  // 32-bit colour: the sixel colour of each percent triple
  std::vector<std::uint32_t> percentsUsed_;     // the entries of colourOfPercent_ set this image
};

}  // namespace vimba
