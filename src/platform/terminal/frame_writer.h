// The bytes that bring a terminal from the last frame it shows to the next.
//
// A cell shows two dots: the higher-numbered colour as the foreground of an
// upper or lower half block, the other as its background (a space in the
// background colour when both are equal). In 16 colours, where a background
// can only be one of the 8 dark colours, a cell of one bright colour is a
// full block, and of two bright colours shows the lower one darkened. Only
// cells that differ from what the terminal already shows are written,
// grouped by colour so that each colour change (an SGR sequence, up to 19
// bytes for a 24-bit colour) serves as many cells as possible. Each frame is wrapped in the synchronized-output markers (DEC
// private mode 2026), so a terminal that knows them shows the frame at once
// and never half drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/colour_mode.h"
#include "platform/terminal/dot_picture.h"

namespace vimba {

class FrameWriter {
 public:
  // Colours are sent as `mode` names them; the dots are that mode's codes.
  explicit FrameWriter(ColourMode mode = ColourMode::TrueColour) : mode_(mode), black_(BlackCode(mode)) {}

  // The next frame repaints the whole terminal (after a change of size, or
  // when the terminal came back after a stop): the screen is cleared to
  // black and every cell that is not black is written.
  void Reset(const CellGeometry& geometry);

  // Appends to `out` what changed between the last frame and `dots`
  // (geometry.dotsWide x geometry.dotsHigh colours). Appends nothing when no
  // cell changed.
  void Frame(const std::vector<DotColour>& dots, std::string& out);

  // The bytes that set black as the background and clear the whole terminal.
  std::string ClearToBlack() const;

  // Something else moved the cursor and set colours (the pause sign): the
  // next frame sets both again.
  void ForgetCursorAndColours();

 private:
  struct Cell {
    DotColour upper = 0;
    DotColour lower = 0;
    bool operator==(const Cell&) const = default;
  };
  // What a cell shows: a space in the background colour, a half block (the
  // foreground above or below the background) or a full block.
  enum class Glyph { Space, UpperHalf, LowerHalf, Full };
  // A cell to write.
  struct Change {
    DotColour bg = 0;  // black, and not sent, for a full block
    bool block = false;
    DotColour fg = 0;  // only for a block
    Glyph glyph = Glyph::Space;
    int row = 0, column = 0;
  };

  Change ChangeFor(int row, int column, Cell cell) const;
  void WriteChange(const Change& change, std::string& out);
  void MoveTo(int row, int column, std::string& out);
  void SetColours(const Change& change, std::string& out);

  ColourMode mode_;
  DotColour black_;
  CellGeometry geometry_;
  std::vector<Cell> shown_;
  std::vector<Change> changes_;
  bool clear_ = true;
  // What the terminal's cursor and colours are now; -1: not known.
  int cursorRow_ = -1, cursorColumn_ = -1;
  std::int64_t fg_ = -1, bg_ = -1;
};

}  // namespace vimba
