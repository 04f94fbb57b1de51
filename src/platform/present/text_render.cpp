/*
 * Turns character cells into 32-bit pixels, cell by cell and scan line by scan line: the attribute
 * picks two colours through TextColour, and the glyph's bits choose between them. A TextScreen
 * only points at its cells, so they must stay in place until DrawTextScreen returns. The blink
 * phases come from the caller, and no state is kept here between draws.
 */
#include "platform/present/text_render.h"

#include <array>

#include "platform/graph/colours.h"
#include "platform/present/text_font.h"

namespace vimba {

namespace {

// The DAC values the VGA BIOS loads for the text colours (red, green, blue,
// 6 bits each): thirds of full brightness, and brown's green at one third.
constexpr std::uint8_t kTextDac[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

// The line-drawing characters, whose ninth dot repeats the eighth.
constexpr bool JoinsNeighbour(std::uint8_t character) { return character >= 0xC0 && character <= 0xDF; }

}  // namespace

TextScreen ConsoleTextScreen() {
  return {ConsoleWidth(), ConsoleHeight(), ConsoleCells(), ConsoleColumn(), ConsoleRow()};
}

// Only the low four bits count, so 17 gives colour 1 and no value reads past the table.
std::uint32_t TextColour(int colour) {
  const std::uint8_t* dac = kTextDac[colour & 0x0F];
  return 0xFF000000u | std::uint32_t{ExpandDac(dac[0])} << 16 | std::uint32_t{ExpandDac(dac[1])} << 8 |
         ExpandDac(dac[2]);
}

void DrawTextScreen(const TextScreen& screen, bool cursorShown, bool blinkShown,
                    std::vector<std::uint32_t>& out) {
  const int width = screen.columns * kTextCellWidth;
  out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(screen.rows * kTextCellHeight), 0);
  for (int row = 0; row < screen.rows; ++row) {
    for (int column = 0; column < screen.columns; ++column) {
      const ConsoleCell& cell =
          screen.cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(screen.columns) +
                       static_cast<std::size_t>(column)];
      // Bit 7 is the blink flag, which leaves three bits and so only the first eight colours for
      // backgrounds.
      const std::uint32_t background = TextColour((cell.attribute >> 4) & 0x07);
      const std::uint32_t foreground = TextColour(cell.attribute & 0x0F);
      const bool hidden = (cell.attribute & 0x80) != 0 && !blinkShown;
      // A cursor position outside the grid, such as -1, matches no cell and draws no cursor.
      const bool cursor = cursorShown && column == screen.cursorColumn && row == screen.cursorRow;
      const TextGlyph& glyph = kTextFont[cell.character];
      for (int line = 0; line < kTextCellHeight; ++line) {
        unsigned dots = hidden ? 0u : glyph[static_cast<std::size_t>(line)];
        // Set after the blink test, so the cursor still shows on a character that is blinked off.
        if (cursor && line >= kCursorFirstLine && line <= kCursorLastLine) dots = 0xFF;
        dots <<= 1;  // the ninth dot
        // A full row 0xFF has become 0x1FE, and copying bit 1 into bit 0 makes it 0x1FF, nine dots
        // wide.
        if (JoinsNeighbour(cell.character)) dots |= (dots >> 1) & 1u;
        std::uint32_t* at = out.data() +
                            static_cast<std::size_t>(row * kTextCellHeight + line) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(column * kTextCellWidth);
        for (int dot = 0; dot < kTextCellWidth; ++dot) {
          at[dot] = (dots >> (kTextCellWidth - 1 - dot)) & 1u ? foreground : background;
        }
      }
    }
  }
}

}  // namespace vimba
