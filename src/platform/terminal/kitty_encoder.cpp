#include "platform/terminal/kitty_encoder.h"

#include <zlib.h>

#include <string_view>

#include "platform/graph/colours.h"

namespace vimba {

namespace {

// Base64 characters per chunk, as the protocol requires (a multiple of 4).
constexpr std::size_t kChunk = 4096;

}  // namespace

void AppendBase64(const std::uint8_t* bytes, std::size_t size, std::string& out) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < size) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < size) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < size ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
}

void KittyEncoder::Encode(const std::uint8_t* indices, int width, int height, const std::uint8_t* registers,
                          std::string& out) {
  const RgbPalette palette = RegistersToRgb(registers);
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  rgb_.resize(3 * pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const Rgb8& c = palette[indices[i]];
    rgb_[3 * i] = c.red;
    rgb_[3 * i + 1] = c.green;
    rgb_[3 * i + 2] = c.blue;
  }
  Transmit(width, height, out);
}

void KittyEncoder::EncodeRgb(const std::uint32_t* pixels, int width, int height, std::string& out) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  rgb_.resize(3 * count);
  for (std::size_t i = 0; i < count; ++i) {
    rgb_[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb_[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb_[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
  }
  Transmit(width, height, out);
}

void KittyEncoder::Transmit(int width, int height, std::string& out) {
  // The fastest level: the picture is mostly black, and each frame must be
  // packed in a fraction of its time.
  uLongf packedSize = compressBound(static_cast<uLong>(rgb_.size()));
  packed_.resize(packedSize);
  if (compress2(packed_.data(), &packedSize, rgb_.data(), static_cast<uLong>(rgb_.size()), Z_BEST_SPEED) !=
      Z_OK) {
    return;
  }
  std::string data;
  data.reserve((packedSize + 2) / 3 * 4);
  AppendBase64(packed_.data(), packedSize, data);

  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    const bool more = at + kChunk < data.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,i=" + std::to_string(kKittyImageId) + ",p=1,f=24,o=z,q=2,C=1,s=" + std::to_string(width) +
             ",v=" + std::to_string(height) + ",";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
    if (data.empty()) break;
  }
}

std::string KittyDeleteCommand() { return "\x1b_Ga=d,d=I,i=" + std::to_string(kKittyImageId) + ",q=2\x1b\\"; }

}  // namespace vimba
