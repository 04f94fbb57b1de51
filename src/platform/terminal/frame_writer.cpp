#include "platform/terminal/frame_writer.h"

#include <charconv>

namespace vimba {

namespace {

constexpr char kBeginFrame[] = "\x1b[?2026h";
constexpr char kEndFrame[] = "\x1b[?2026l";
constexpr char kUpperHalf[] = "\xe2\x96\x80";  // U+2580
constexpr char kLowerHalf[] = "\xe2\x96\x84";  // U+2584
constexpr char kFullBlock[] = "\xe2\x96\x88";  // U+2588

void AppendNumber(int n, std::string& out) {
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

void AppendColour(Rgb c, std::string& out) {
  AppendNumber(static_cast<int>((c >> 16) & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>((c >> 8) & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(c & 0xFF), out);
}

}  // namespace

void FrameWriter::Reset(const CellGeometry& geometry) {
  geometry_ = geometry;
  shown_.assign(static_cast<std::size_t>(geometry.columns) * static_cast<std::size_t>(geometry.rows), Cell{});
  clear_ = true;
}

void FrameWriter::Frame(const std::vector<Rgb>& dots, std::string& out) {
  const std::size_t start = out.size();
  out += kBeginFrame;
  const std::size_t afterBegin = out.size();
  if (clear_) {
    // Everything black, the margins around the picture too, as a monitor in
    // a graphics mode; the cells are then black as `shown_` says.
    out += "\x1b[0;48;2;0;0;0m\x1b[2J";
    fg_ = -1;
    bg_ = 0;
    cursorRow_ = cursorColumn_ = -1;
    clear_ = false;
  }
  const auto wide = static_cast<std::size_t>(geometry_.dotsWide);
  for (int row = 0; row < geometry_.rows; ++row) {
    const std::size_t upperDot = static_cast<std::size_t>(2 * row) * wide;
    const bool hasLower = 2 * row + 1 < geometry_.dotsHigh;
    for (int column = 0; column < geometry_.columns; ++column) {
      const auto c = static_cast<std::size_t>(column);
      Cell cell{dots[upperDot + c], hasLower ? dots[upperDot + wide + c] : Rgb{0}};
      Cell& shown = shown_[static_cast<std::size_t>(row) * static_cast<std::size_t>(geometry_.columns) + c];
      if (cell == shown) continue;
      WriteCell(row, column, cell, out);
      shown = cell;
    }
  }
  if (out.size() == afterBegin) {
    out.resize(start);  // nothing changed: nothing to write
    return;
  }
  out += kEndFrame;
}

void FrameWriter::WriteCell(int row, int column, Cell cell, std::string& out) {
  MoveTo(geometry_.top + row, geometry_.left + column, out);
  // Of the two ways to draw a cell, the one that keeps more of the current
  // colours is the shorter.
  if (cell.upper == cell.lower) {
    if (fg_ == cell.upper && bg_ != cell.upper) {
      out += kFullBlock;
    } else {
      SetColours(fg_ < 0 ? Rgb{0} : static_cast<Rgb>(fg_), cell.upper, out);
      out += ' ';
    }
  } else if (fg_ == cell.lower || bg_ == cell.upper) {
    SetColours(cell.lower, cell.upper, out);
    out += kLowerHalf;
  } else {
    SetColours(cell.upper, cell.lower, out);
    out += kUpperHalf;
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
    out += "\x1b[";
    AppendNumber(row + 1, out);
    out += ';';
    AppendNumber(column + 1, out);
    out += 'H';
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

void FrameWriter::SetColours(Rgb fg, Rgb bg, std::string& out) {
  const bool fgChanges = fg_ != fg;
  const bool bgChanges = bg_ != bg;
  if (!fgChanges && !bgChanges) return;
  out += "\x1b[";
  if (fgChanges) {
    out += "38;2;";
    AppendColour(fg, out);
  }
  if (bgChanges) {
    if (fgChanges) out += ';';
    out += "48;2;";
    AppendColour(bg, out);
  }
  out += 'm';
  fg_ = fg;
  bg_ = bg;
}

}  // namespace vimba
