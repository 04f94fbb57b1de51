#include "platform/terminal/frame_writer.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include "platform/terminal/escapes.h"

namespace vimba {

namespace {

constexpr char kUpperHalf[] = "\xe2\x96\x80";  // U+2580
constexpr char kLowerHalf[] = "\xe2\x96\x84";  // U+2584
constexpr char kFullBlock[] = "\xe2\x96\x88";  // U+2588

void AppendNumber(int n, std::string& out) {
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

}  // namespace

void FrameWriter::Reset(const CellGeometry& geometry) {
  geometry_ = geometry;
  shown_.assign(static_cast<std::size_t>(geometry.columns) * static_cast<std::size_t>(geometry.rows),
                Cell{black_, black_});
  clear_ = true;
}

std::string FrameWriter::ClearToBlack() const {
  std::string out = "\x1b[0;";
  AppendColourParameters(mode_, false, black_, out);
  out += 'm';
  out += kClearScreen;
  return out;
}

void FrameWriter::ForgetCursorAndColours() {
  cursorRow_ = cursorColumn_ = -1;
  fg_ = bg_ = -1;
}

void FrameWriter::Frame(const std::vector<DotColour>& dots, std::string& out) {
  changes_.clear();
  const auto wide = static_cast<std::size_t>(geometry_.dotsWide);
  for (int row = 0; row < geometry_.rows; ++row) {
    const std::size_t upperDot = static_cast<std::size_t>(2 * row) * wide;
    const bool hasLower = 2 * row + 1 < geometry_.dotsHigh;
    for (int column = 0; column < geometry_.columns; ++column) {
      const auto c = static_cast<std::size_t>(column);
      Cell cell{dots[upperDot + c], hasLower ? dots[upperDot + wide + c] : black_};
      Cell& shown = shown_[static_cast<std::size_t>(row) * static_cast<std::size_t>(geometry_.columns) + c];
      if (cell == shown) continue;  // after a Reset `shown_` is black, as the clear leaves it
      changes_.push_back(ChangeFor(row, column, cell));
      shown = cell;
    }
  }
  if (changes_.empty() && !clear_) return;  // nothing changed: nothing to write
  out += kBeginSynchronized;
  if (clear_) {
    // Everything black, the margins around the picture too, as a monitor in
    // a graphics mode.
    out += ClearToBlack();
    fg_ = -1;
    bg_ = black_;
    cursorRow_ = cursorColumn_ = -1;
    clear_ = false;
  }
  // By background, then spaces before blocks, then foreground, then place.
  std::sort(changes_.begin(), changes_.end(), [](const Change& a, const Change& b) {
    return std::tie(a.bg, a.block, a.fg, a.row, a.column) < std::tie(b.bg, b.block, b.fg, b.row, b.column);
  });
  for (const Change& change : changes_) WriteChange(change, out);
  out += kEndSynchronized;
}

FrameWriter::Change FrameWriter::ChangeFor(int row, int column, Cell cell) const {
  Change change;
  change.row = row;
  change.column = column;
  const bool sixteen = mode_ == ColourMode::Colours16;
  if (cell.upper == cell.lower) {
    if (sixteen && cell.upper >= 8) {  // no bright background: a full block
      change.block = true;
      change.glyph = Glyph::Full;
      change.fg = cell.upper;
      change.bg = black_;
      return change;
    }
    change.bg = cell.upper;
    return change;
  }
  change.block = true;
  bool upperIsFg = cell.upper > cell.lower;
  if (sixteen) {
    // The background must be one of the 8 dark colours; when both are
    // bright, the lower dot shows its dark twin.
    if (cell.lower < 8) {
      upperIsFg = true;
    } else if (cell.upper < 8) {
      upperIsFg = false;
    } else {
      upperIsFg = true;
      cell.lower -= 8;
    }
  }
  change.glyph = upperIsFg ? Glyph::UpperHalf : Glyph::LowerHalf;
  change.fg = upperIsFg ? cell.upper : cell.lower;
  change.bg = upperIsFg ? cell.lower : cell.upper;
  return change;
}

void FrameWriter::WriteChange(const Change& change, std::string& out) {
  MoveTo(geometry_.top + change.row, geometry_.left + change.column, out);
  SetColours(change, out);
  switch (change.glyph) {
    case Glyph::Space: out += ' '; break;
    case Glyph::UpperHalf: out += kUpperHalf; break;
    case Glyph::LowerHalf: out += kLowerHalf; break;
    case Glyph::Full: out += kFullBlock; break;
  }
  ++cursorColumn_;
}

void FrameWriter::MoveTo(int row, int column, std::string& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  if (row == cursorRow_ && column > cursorColumn_) {
    out += "\x1b[";
    AppendNumber(column - cursorColumn_, out);
    out += 'C';
  } else {
    AppendCursorTo(row, column, out);
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void FrameWriter::SetColours(const Change& change, std::string& out) {
  const bool fgChanges = change.block && fg_ != change.fg;
  const bool bgChanges = change.glyph != Glyph::Full && bg_ != change.bg;
  if (!fgChanges && !bgChanges) return;
  out += "\x1b[";
  if (fgChanges) {
    AppendColourParameters(mode_, true, change.fg, out);
    fg_ = change.fg;
  }
  if (bgChanges) {
    if (fgChanges) out += ';';
    AppendColourParameters(mode_, false, change.bg, out);
    bg_ = change.bg;
  }
  out += 'm';
}

}  // namespace vimba
