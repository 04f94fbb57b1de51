#include "platform/present/status_overlay.h"

#include <algorithm>
#include <cstddef>

#include "platform/present/text_render.h"
#include "platform/services/code_page.h"
#include "platform/services/console_sink.h"

namespace vimba {

namespace {

// White on black, and bright red on black.
constexpr std::uint8_t kWords = 0x0F;
constexpr std::uint8_t kAlarm = 0x0C;
// Code page 437's bullet.
constexpr std::uint8_t kBullet = 0x07;
// The longest word, "paused": a bar narrower than this takes no words.
constexpr int kFewestColumns = 6;

using Line = std::vector<ConsoleCell>;

Line Cells(const std::string& cp437, std::uint8_t attribute) {
  Line line;
  for (char c : cp437) line.push_back({static_cast<std::uint8_t>(c), attribute});
  return line;
}

std::vector<Line> Words(const WindowStatus& status) {
  std::vector<Line> words;
  if (status.recording) words.push_back(Cells(std::string(1, static_cast<char>(kBullet)) + " REC", kAlarm));
  if (status.paused) words.push_back(Cells("paused", kWords));
  if (!status.notice.empty()) words.push_back(Cells(Cp437FromUtf8(status.notice), kWords));
  return words;
}

// Where a line of `word` from `at` ends, at most `width` characters on: after
// the last space, '-' or '/' in its last two thirds, else where it is full.
std::size_t LineEnd(const Line& word, std::size_t at, std::size_t width) {
  const std::size_t full = std::min(word.size(), at + width);
  if (full == word.size()) return full;
  for (std::size_t end = full; end > at + width / 3; --end) {
    const std::uint8_t c = word[end - 1].character;
    if (c == ' ' || c == '-' || c == '/') return end;
  }
  return full;
}

// The words in lines of at most `columns` characters: side by side, two
// spaces apart, while they fit; a word longer than a line is broken, where
// it can be after a space, '-' or '/' (a file name's parts).
std::vector<Line> Flow(const std::vector<Line>& words, int columns) {
  const auto width = static_cast<std::size_t>(columns);
  std::vector<Line> lines;
  for (const Line& word : words) {
    if (!lines.empty() && lines.back().size() + 2 + word.size() <= width) {
      lines.back().insert(lines.back().end(), 2, ConsoleCell{' ', kWords});
      lines.back().insert(lines.back().end(), word.begin(), word.end());
      continue;
    }
    for (std::size_t at = 0; at < word.size();) {
      const std::size_t end = LineEnd(word, at, width);
      lines.emplace_back(word.begin() + static_cast<std::ptrdiff_t>(at), word.begin() + static_cast<std::ptrdiff_t>(end));
      at = end;
    }
  }
  return lines;
}

struct Layout {
  int scale = 1;
  int cellW = 0, cellH = 0;
  int gap = 0;  // from the region's edge to the image's, and from the image's to the text
};

// The lines in `region` when they fit in at least `fewestColumns` columns;
// `shorten` lets the lines past the region's height go (the corner's).
bool Fit(const std::vector<Line>& words, const ScreenRect& region, const Layout& layout, int fewestColumns,
         bool shorten, std::vector<Line>& lines) {
  const int columns = (region.w - 4 * layout.gap) / layout.cellW;
  const int rows = (region.h - 4 * layout.gap) / layout.cellH;
  if (columns < fewestColumns || rows < 1) return false;
  lines = Flow(words, columns);
  if (static_cast<int>(lines.size()) > rows) {
    if (!shorten) return false;
    lines.resize(static_cast<std::size_t>(rows));
  }
  return true;
}

// The lines as pixels at (x, y), each character 9 x 16 dots times the scale,
// with a black border of one gap.
StatusImage Render(const std::vector<Line>& lines, int x, int y, const Layout& layout) {
  std::size_t columns = 0;
  for (const Line& line : lines) columns = std::max(columns, line.size());
  std::vector<ConsoleCell> cells(columns * lines.size(), ConsoleCell{' ', kWords});
  for (std::size_t row = 0; row < lines.size(); ++row) {
    std::copy(lines[row].begin(), lines[row].end(), cells.begin() + static_cast<std::ptrdiff_t>(row * columns));
  }
  const TextScreen screen{static_cast<int>(columns), static_cast<int>(lines.size()), cells.data(), -1, -1};
  std::vector<std::uint32_t> dots;
  DrawTextScreen(screen, false, true, dots);
  const int dotsW = screen.columns * kTextCellWidth;
  const int s = layout.scale, border = layout.gap;
  StatusImage image;
  image.rect = {x, y, dotsW * s + 2 * border, screen.rows * kTextCellHeight * s + 2 * border};
  image.pixels.assign(static_cast<std::size_t>(image.rect.w) * static_cast<std::size_t>(image.rect.h), 0xFF000000u);
  for (int py = border; py < image.rect.h - border; ++py) {
    const std::uint32_t* from = dots.data() + static_cast<std::size_t>((py - border) / s) * static_cast<std::size_t>(dotsW);
    std::uint32_t* to = image.pixels.data() + static_cast<std::size_t>(py) * static_cast<std::size_t>(image.rect.w);
    for (int px = border; px < image.rect.w - border; ++px) to[px] = from[(px - border) / s];
  }
  return image;
}

}  // namespace

StatusImage DrawStatus(const WindowStatus& status, int areaW, int areaH, const ScreenRect& picture) {
  const std::vector<Line> words = Words(status);
  if (words.empty() || areaW <= 0 || areaH <= 0) return {};
  Layout layout;
  layout.scale = std::max(1, areaH / 900);
  layout.cellW = kTextCellWidth * layout.scale;
  layout.cellH = kTextCellHeight * layout.scale;
  layout.gap = 2 * layout.scale;
  std::vector<Line> lines;
  const ScreenRect bars[] = {{0, 0, picture.x, areaH}, {0, 0, areaW, picture.y}};
  for (const ScreenRect& bar : bars) {
    if (Fit(words, bar, layout, kFewestColumns, false, lines)) {
      return Render(lines, bar.x + layout.gap, bar.y + layout.gap, layout);
    }
  }
  const ScreenRect corner = picture.w > 0 ? picture : ScreenRect{0, 0, areaW, areaH};
  if (!Fit(words, corner, layout, 1, true, lines)) return {};
  StatusImage image = Render(lines, corner.x + layout.gap, corner.y + layout.gap, layout);
  image.overPicture = true;
  return image;
}

bool StatusOverlay::Update(const WindowStatus& status, int areaW, int areaH, const ScreenRect& picture,
                           std::int64_t nowNs) {
  const bool wasVisible = visible_;
  bool relaid = false;
  const bool moved = areaW != areaW_ || areaH != areaH_ || !(picture == picture_);
  if (moved || !(status == status_)) {
    // Words that come (or a new place) show again in the corner; words that
    // go do not bring back the ones that stay.
    const bool more = (status.recording && !status_.recording) || (status.paused && !status_.paused) ||
                      (!status.notice.empty() && status.notice != status_.notice);
    if (moved || more) changedNs_ = nowNs;
    status_ = status;
    areaW_ = areaW;
    areaH_ = areaH;
    picture_ = picture;
    image_ = DrawStatus(status, areaW, areaH, picture);
    ++generation_;
    relaid = true;
  }
  visible_ = image_.rect.w > 0 && (!image_.overPicture || nowNs - changedNs_ < kStatusInCornerNs);
  return (relaid && (wasVisible || visible_)) || visible_ != wasVisible;
}

}  // namespace vimba
