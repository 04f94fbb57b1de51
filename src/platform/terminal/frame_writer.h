// The bytes that bring a terminal from the last frame it shows to the next.
//
// A cell shows two dots: the brighter-numbered colour as the foreground of an
// upper or lower half block, the other as its background (a space in the
// background colour when both are equal). Only cells that differ from what
// the terminal already shows are written, grouped by colour so that each
// colour change (a long 24-bit SGR sequence) serves as many cells as
// possible. Each frame is wrapped in the synchronized-output markers (DEC
// private mode 2026), so a terminal that knows them shows the frame at once
// and never half drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/dot_picture.h"

namespace vimba {

class FrameWriter {
 public:
  // The next frame repaints the whole terminal (after a change of size, or
  // when the terminal came back after a stop): the screen is cleared to
  // black and every cell that is not black is written.
  void Reset(const CellGeometry& geometry);

  // Appends to `out` what changed between the last frame and `dots`
  // (geometry.dotsWide x geometry.dotsHigh colours). Appends nothing when no
  // cell changed.
  void Frame(const std::vector<Rgb>& dots, std::string& out);

 private:
  struct Cell {
    Rgb upper = 0;
    Rgb lower = 0;
    bool operator==(const Cell&) const = default;
  };
  // A cell to write: a space (background only) or a half block.
  struct Change {
    Rgb bg = 0;
    bool block = false;
    Rgb fg = 0;  // only for a block
    bool upperIsFg = false;
    int row = 0, column = 0;
  };

  static Change ChangeFor(int row, int column, Cell cell);
  void WriteChange(const Change& change, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void SetColours(const Change& change, std::string& out);

  CellGeometry geometry_;
  std::vector<Cell> shown_;
  std::vector<Change> changes_;
  bool clear_ = true;
  // What the terminal's cursor and colours are now; -1: not known.
  int cursorRow_ = -1, cursorColumn_ = -1;
  std::int64_t fg_ = -1, bg_ = -1;
};

}  // namespace vimba
