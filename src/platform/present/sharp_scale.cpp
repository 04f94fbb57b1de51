#include "platform/present/sharp_scale.h"

#include <algorithm>

namespace vimba {

namespace {

// `a` and `b` mixed, `weight` of 256 parts `b`, rounded; red and blue are
// mixed together in one product, green in another.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
  if (weight == 0 || a == b) return a | 0xFF000000u;
  const std::uint32_t keep = 256 - weight;
  const std::uint32_t redBlue =
      (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight + 0x800080u) >> 8) & 0xFF00FFu;
  const std::uint32_t green = (((a & 0xFF00u) * keep + (b & 0xFF00u) * weight + 0x8000u) >> 8) & 0xFF00u;
  return 0xFF000000u | redBlue | green;
}

}  // namespace

// Target pixel t samples the whole multiple (size m = k * source) at its
// centre, (t + 0.5) * m / target - 0.5: between intermediate pixels i and
// i + 1, which come from source pixels i / k and (i + 1) / k. In integers:
// the centre is (2t + 1) m - target over 2 target.
std::vector<SharpScaler::Tap> SharpScaler::Taps(int source, int target) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(target, 0)));
  if (source <= 0 || target <= 0) return taps;
  const std::int64_t k = std::max<std::int64_t>(1, (target + source - 1) / source);
  const std::int64_t m = k * source;
  for (std::int64_t t = 0; t < target; ++t) {
    const std::int64_t numerator = (2 * t + 1) * m - target;  // >= 0, as m >= target
    std::int64_t i = numerator / (2 * target);
    std::int64_t rest = numerator % (2 * target);
    if (i >= m - 1) {
      i = m - 1;
      rest = 0;
    }
    Tap& tap = taps[static_cast<std::size_t>(t)];
    tap.first = static_cast<int>(i / k);
    tap.second = static_cast<int>(std::min(i + 1, m - 1) / k);
    tap.weight = static_cast<std::uint32_t>((rest * 256 + target) / (2 * target));
    if (tap.first == tap.second || tap.weight == 0) {
      tap.second = tap.first;
      tap.weight = 0;
    }
  }
  return taps;
}

void SharpScaler::Prepare(int sourceW, int sourceH, int targetW, int targetH) {
  sourceW_ = sourceW;
  sourceH_ = sourceH;
  columns_ = Taps(sourceW, targetW);
  rows_ = Taps(sourceH, targetH);
  across_.assign(static_cast<std::size_t>(std::max(sourceH, 0)) * columns_.size(), 0);
}

void SharpScaler::Scale(const std::uint32_t* source, std::uint32_t* out, std::size_t pitch) {
  const std::size_t width = columns_.size();
  for (int y = 0; y < sourceH_; ++y) {
    const std::uint32_t* row = source + static_cast<std::size_t>(y) * static_cast<std::size_t>(sourceW_);
    std::uint32_t* across = across_.data() + static_cast<std::size_t>(y) * width;
    for (std::size_t x = 0; x < width; ++x) {
      const Tap& tap = columns_[x];
      across[x] = Mix(row[tap.first], row[tap.second], tap.weight);
    }
  }
  auto* bytes = reinterpret_cast<unsigned char*>(out);
  for (std::size_t y = 0; y < rows_.size(); ++y) {
    const Tap& tap = rows_[y];
    const std::uint32_t* upper = across_.data() + static_cast<std::size_t>(tap.first) * width;
    const std::uint32_t* lower = across_.data() + static_cast<std::size_t>(tap.second) * width;
    auto* target = reinterpret_cast<std::uint32_t*>(bytes + y * pitch);
    if (tap.weight == 0) {
      std::copy_n(upper, width, target);
      continue;
    }
    for (std::size_t x = 0; x < width; ++x) target[x] = Mix(upper[x], lower[x], tap.weight);
  }
}

}  // namespace vimba
