#include "platform/record/gif_change.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vimba {

namespace {

// Each index's shown colour as one number: the three 6-bit DAC values.
std::array<std::uint32_t, 256> ShownColours(const std::uint8_t* registers) {
  std::array<std::uint32_t, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint8_t* rgb = registers + i * 3;
    colours[i] = static_cast<std::uint32_t>(rgb[0] & 0x3F) << 12 | static_cast<std::uint32_t>(rgb[1] & 0x3F) << 6 |
                 static_cast<std::uint32_t>(rgb[2] & 0x3F);
  }
  return colours;
}

}  // namespace

void WholeImage(const Picture& current, GifImage& image) {
  image.left = 0;
  image.top = 0;
  image.width = current.width;
  image.height = current.height;
  image.transparent = -1;
  std::size_t count = static_cast<std::size_t>(current.width) * static_cast<std::size_t>(current.height);
  image.indices.assign(current.indices, current.indices + count);
}

void ChangeImage(const Picture& previous, const Picture& current, GifImage& image) {
  const std::array<std::uint32_t, 256> before = ShownColours(previous.registers);
  const std::array<std::uint32_t, 256> after = ShownColours(current.registers);
  const auto width = static_cast<std::size_t>(current.width);
  const auto height = static_cast<std::size_t>(current.height);

  // The bounding box of the changed pixels, and the indices they use.
  // Eight pixels of one index, as before, whose register is unchanged (the
  // background, mostly) are passed over at once.
  std::array<bool, 256> kept{};
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = before[i] == after[i];
  std::array<bool, 256> used{};
  std::size_t left = width, right = 0, top = height, bottom = 0;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* was = previous.indices + y * width;
    const std::uint8_t* now = current.indices + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      if (x % 8 == 0 && x + 8 <= width) {
        std::uint64_t wasWord = 0;
        std::uint64_t nowWord = 0;
        std::memcpy(&wasWord, was + x, 8);
        std::memcpy(&nowWord, now + x, 8);
        if (wasWord == nowWord && nowWord == (nowWord & 0xFF) * 0x0101010101010101u && kept[nowWord & 0xFF]) {
          x += 7;
          continue;
        }
      }
      if (before[was[x]] == after[now[x]]) continue;
      used[now[x]] = true;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }

  const auto free = std::find(used.begin(), used.end(), false);
  image.transparent = free == used.end() ? -1 : static_cast<int>(free - used.begin());
  if (top == height) {  // nothing changed
    image.left = image.top = 0;
    image.width = image.height = 1;
    image.indices.assign(1, current.indices[0]);
    if (image.transparent >= 0) image.indices[0] = static_cast<std::uint8_t>(image.transparent);
    return;
  }
  image.left = static_cast<int>(left);
  image.top = static_cast<int>(top);
  image.width = static_cast<int>(right - left + 1);
  image.height = static_cast<int>(bottom - top + 1);
  const auto rowLength = right - left + 1;
  image.indices.resize(rowLength * (bottom - top + 1));
  std::uint8_t* out = image.indices.data();
  int last = -1;  // the index written last
  for (std::size_t y = top; y <= bottom; ++y) {
    const std::uint8_t* was = previous.indices + y * width + left;
    const std::uint8_t* now = current.indices + y * width + left;
    if (image.transparent < 0) {
      std::memcpy(out, now, rowLength);
      out += rowLength;
      continue;
    }
    const auto clear = static_cast<std::uint8_t>(image.transparent);
    for (std::size_t x = 0; x < rowLength; ++x) {
      std::uint8_t index = now[x];
      if (before[was[x]] == after[index] && last != index) index = clear;
      *out++ = index;
      last = index;
    }
  }
}

}  // namespace vimba
