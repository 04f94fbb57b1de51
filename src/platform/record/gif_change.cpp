#include "platform/record/gif_change.h"

#include <algorithm>
#include <cstring>

namespace vimba {

namespace {

using ShownColours = std::array<std::uint32_t, 256>;

// Each index's shown colour as one number: the three 6-bit DAC values.
ShownColours ShownColoursOf(const std::uint8_t* registers) {
  ShownColours colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const std::uint8_t* rgb = registers + i * 3;
    colours[i] = static_cast<std::uint32_t>(rgb[0] & 0x3F) << 12 | static_cast<std::uint32_t>(rgb[1] & 0x3F) << 6 |
                 static_cast<std::uint32_t>(rgb[2] & 0x3F);
  }
  return colours;
}

// The table being built: for each index, the entry of the colour it shows
// (-1 while that colour has none).
class ColourTable {
 public:
  explicit ColourTable(const ShownColours& shown) : shown_(shown) {
    // Each index stands for the first index that shows its colour.
    for (std::size_t i = 0; i < 256; ++i) {
      std::size_t first = 0;
      while (shown[first] != shown[i]) ++first;
      first_[i] = static_cast<std::uint8_t>(first);
    }
    entry_.fill(-1);
  }

  // The entry of index i's colour, added to the table if it has none.
  int Add(std::uint8_t i) {
    int& e = entry_[first_[i]];
    if (e < 0) {
      e = static_cast<int>(colours_.size());
      const std::uint32_t c = shown_[first_[i]];
      colours_.push_back({static_cast<std::uint8_t>(c >> 12), static_cast<std::uint8_t>(c >> 6 & 0x3F),
                          static_cast<std::uint8_t>(c & 0x3F)});
    }
    return e;
  }
  int EntryOf(std::uint8_t i) const { return entry_[first_[i]]; }
  std::size_t Size() const { return colours_.size(); }
  std::vector<std::array<std::uint8_t, 3>>& Colours() { return colours_; }

 private:
  const ShownColours& shown_;
  std::array<std::uint8_t, 256> first_{};
  std::array<int, 256> entry_{};
  std::vector<std::array<std::uint8_t, 3>> colours_;
};

}  // namespace

int TableBits(const GifImage& image) {
  int bits = 1;
  while (bits < 8 && (std::size_t{1} << bits) < image.colours.size()) ++bits;
  return bits;
}

void WholeImage(const Picture& current, GifImage& image) {
  const ShownColours shown = ShownColoursOf(current.registers);
  ColourTable table(shown);
  image.left = 0;
  image.top = 0;
  image.width = current.width;
  image.height = current.height;
  image.transparent = -1;
  std::size_t count = static_cast<std::size_t>(current.width) * static_cast<std::size_t>(current.height);
  image.indices.resize(count);
  for (std::size_t p = 0; p < count; ++p) image.indices[p] = static_cast<std::uint8_t>(table.Add(current.indices[p]));
  image.colours = std::move(table.Colours());
}

void ChangeImage(const Picture& previous, const Picture& current, GifImage& image) {
  const ShownColours before = ShownColoursOf(previous.registers);
  const ShownColours after = ShownColoursOf(current.registers);
  const auto width = static_cast<std::size_t>(current.width);
  const auto height = static_cast<std::size_t>(current.height);

  // The bounding box of the changed pixels, and the colours they show.
  // Eight pixels of one index, as before, whose register is unchanged (the
  // background, mostly) are passed over at once.
  ColourTable table(after);
  std::array<bool, 256> kept{};
  for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = before[i] == after[i];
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
      table.Add(now[x]);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }

  if (top == height) {  // nothing changed
    image.left = image.top = 0;
    image.width = image.height = 1;
    image.transparent = 0;
    image.colours.assign(1, {0, 0, 0});
    image.indices.assign(1, 0);
    return;
  }
  image.left = static_cast<int>(left);
  image.top = static_cast<int>(top);
  image.width = static_cast<int>(right - left + 1);
  image.height = static_cast<int>(bottom - top + 1);
  const auto rowLength = right - left + 1;
  image.indices.resize(rowLength * (bottom - top + 1));
  // Every pixel in the rectangle takes the entry of the colour it shows, so
  // an unchanged one as well where a changed pixel shows its colour (the
  // black background, mostly); the rest keep the pixel below through the
  // transparent entry, which follows the colours and is added only when a
  // pixel takes it. With 256 colours there is no room for it, and none is
  // needed: every colour then has an entry.
  const int clear = static_cast<int>(table.Size());
  bool cleared = false;
  std::uint8_t* out = image.indices.data();
  for (std::size_t y = top; y <= bottom; ++y) {
    const std::uint8_t* now = current.indices + y * width + left;
    for (std::size_t x = 0; x < rowLength; ++x) {
      int entry = table.EntryOf(now[x]);
      if (entry < 0) {
        entry = clear;
        cleared = true;
      }
      *out++ = static_cast<std::uint8_t>(entry);
    }
  }
  image.colours = std::move(table.Colours());
  image.transparent = -1;
  if (cleared) {
    image.transparent = clear;
    image.colours.push_back({0, 0, 0});
  }
}

}  // namespace vimba
