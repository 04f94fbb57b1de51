#include "platform/graph/graph.h"
#include "svgapal/svgapal.h"

#include <algorithm>
#include <cstring>

namespace vimba {

std::uint8_t Palette[256 * 3];

namespace {

void CopyEntry(int to, int from) { std::memmove(Palette + 3 * to, Palette + 3 * from, 3); }

}  // namespace

void SetRGB(int index, int r, int g, int b) {
  if (index < 0 || index > 255) return;  // outside the contract: no such entry
  std::uint8_t* entry = Palette + 3 * index;
  entry[0] = static_cast<std::uint8_t>(r);
  entry[1] = static_cast<std::uint8_t>(g);
  entry[2] = static_cast<std::uint8_t>(b);
}

void UploadPalette(int offset) {
  // 765 bytes are read from the offset; the table has room for them only at
  // offset 0 and 3, so a larger offset reads at most to the end of the table.
  int start = ((offset % 256) + 256) % 256;
  if (start <= 3) {
    LoadColourRegisters(1, 255, Palette + start);  // all 765 bytes lie in the table
    return;
  }
  std::uint8_t block[255 * 3] = {};
  std::memcpy(block, Palette + start, std::min<std::size_t>(sizeof block, sizeof Palette - static_cast<std::size_t>(start)));
  LoadColourRegisters(1, 255, block);
}

void RotatePalette(std::int16_t first, std::int16_t last, std::int16_t step) {
  if (step == 0) return;  // outside the contract: a stride needs a step
  int s = step > 0 ? step : -step;
  int end = first + ((last - first) / s) * s;  // last member of the stride
  // Outside the contract, members below 0 or above 255 name no entry: the
  // rotation moves the members within the table only.
  int low = first;
  if (low < 0) low += (-low + s - 1) / s * s;
  if (end > 255) end -= (end - 255 + s - 1) / s * s;
  if (end <= low) return;  // one member or none: nothing moves
  std::uint8_t save[3];
  if (s == 1) {
    // A stride of one is a single block move of the entries between the ends.
    const std::size_t span = 3 * static_cast<std::size_t>(end - low);
    if (step > 0) {
      std::memcpy(save, Palette + 3 * low, 3);
      std::memmove(Palette + 3 * low, Palette + 3 * low + 3, span);
      std::memcpy(Palette + 3 * end, save, 3);
    } else {
      std::memcpy(save, Palette + 3 * end, 3);
      std::memmove(Palette + 3 * low + 3, Palette + 3 * low, span);
      std::memcpy(Palette + 3 * low, save, 3);
    }
  } else if (step > 0) {
    std::memcpy(save, Palette + 3 * low, 3);
    int e = low;
    for (; e < end; e += s) CopyEntry(e, e + s);
    std::memcpy(Palette + 3 * e, save, 3);
  } else {
    std::memcpy(save, Palette + 3 * end, 3);
    int e = end;
    for (; e > low; e -= s) CopyEntry(e, e - s);
    std::memcpy(Palette + 3 * e, save, 3);
  }
}

void ResetPalette() {
  for (int index = 0; index <= 255; ++index) SetRGB(index, 0, 0, 0);
  for (int i = 1; i <= 16; ++i) {
    int v = 63 - 4 * (i - 1);
    SetRGB(i, v, v, v);
  }
}

}  // namespace vimba
