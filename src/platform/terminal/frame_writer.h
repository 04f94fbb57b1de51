// The bytes that bring a terminal from the last frame it shows to the next.
//
// A cell shows two dots: the upper in the foreground colour of an upper half
// block, the lower in the background colour (or a space, or a full block,
// when both are equal). Only cells that differ from what the terminal already
// shows are written, and each frame is wrapped in the synchronized-output
// markers (DEC private mode 2026), so a terminal that knows them shows the
// frame at once and never half drawn. Colours are 24-bit SGR.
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

  void WriteCell(int row, int column, Cell cell, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void SetColours(Rgb fg, Rgb bg, std::string& out);

  CellGeometry geometry_;
  std::vector<Cell> shown_;
  bool clear_ = true;
  // What the terminal's cursor and colours are now; -1: not known.
  int cursorRow_ = -1, cursorColumn_ = -1;
  std::int64_t fg_ = -1, bg_ = -1;
};

}  // namespace vimba
