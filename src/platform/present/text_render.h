// The VGA's 80 x 25 colour text mode as pixels: the console's cells drawn
// with the text mode's glyphs (present/text_font.h) in the 16 text colours,
// each cell 9 x 16 dots, so 80 x 25 cells make 720 x 400. The ninth dot of
// a cell is the background, except for the line-drawing characters 0xC0 to
// 0xDF, where it repeats the eighth so that lines and boxes join. The cursor
// is scan lines 13 and 14 of its cell, in the cell's text colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/services/console_sink.h"

namespace vimba {

constexpr int kTextCellWidth = 9;
constexpr int kTextCellHeight = 16;

// The VGA's blink rates at its 70 Hz refresh: the cursor changes every 8
// frames, blinking characters every 16; both start shown.
constexpr int kCursorPhaseMs = 8000 / 70;
constexpr int kBlinkPhaseMs = 16000 / 70;

struct TextPhases {
  bool cursorShown = true;
  bool blinkShown = true;
};

// The phases `elapsedMs` after the text screen appeared.
constexpr TextPhases TextPhasesAt(std::uint32_t elapsedMs) {
  return {(elapsedMs / kCursorPhaseMs) % 2 == 0, (elapsedMs / kBlinkPhaseMs) % 2 == 0};
}

struct TextScreen {
  int columns = 0;
  int rows = 0;
  const ConsoleCell* cells = nullptr;  // columns x rows, row by row
  int cursorColumn = 0;
  int cursorRow = 0;
};

// The screen as it stands in the console.
TextScreen ConsoleTextScreen();

// The 16 text colours as 0xFFRRGGBB, from the VGA's text-mode DAC values.
std::uint32_t TextColour(int colour);

// Draws `screen` into `out`: columns * 9 x rows * 16 pixels, 0xFFRRGGBB, row
// by row. `cursorShown` and `blinkShown` are the phases of the blinking
// cursor and of characters with the blink bit (bit 7) set, which show their
// background alone while `blinkShown` is false.
void DrawTextScreen(const TextScreen& screen, bool cursorShown, bool blinkShown,
                    std::vector<std::uint32_t>& out);

}  // namespace vimba
