// The page's text panel as the console's sink: 80 x 25 cells in the 16 text
// colours, code page 437 glyphs. The console keeps the cursor rules; the
// panel keeps the cells and shows them.
#pragma once

namespace vimba {

// Sends console output to the page's text panel (80 x 25); outside a page
// (under node) the console keeps standard output.
void InitPageConsole();

}  // namespace vimba
