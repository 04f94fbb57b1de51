// The page's text screen as the console's sink: the console's 80 x 25 cells
// drawn in the VGA's text mode (present/text_render.h), as the desktop
// window shows them after the animation, for the page to show on its
// canvas. The console keeps the cells and the cursor rules; after every
// write the sink draws them once for each phase of the blinking cursor (and
// of blinking characters, where there are any), so that the page goes on
// blinking them after the program has ended, and hands the page the cells'
// text for assistive technology and copying.
#pragma once

namespace vimba {

// Sends console output to the page's text screen (80 x 25); outside a page
// (under node) the console keeps standard output. In a page, the lines the
// program wrote on standard output instead (a run-time error's report) come
// onto the text screen as the program ends, after the console's own text,
// as they came onto the PC's screen.
void InitPageConsole();

}  // namespace vimba
