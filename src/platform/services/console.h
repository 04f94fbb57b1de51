// Text console: the whole screen of the start-up text mode.
//
// One attribute byte applies to all following output: bits 0-3 foreground,
// bits 4-6 background, bit 7 blink. Text is code page 437. After a character
// in the last column the cursor moves to the start of the next line; a move
// below the last line scrolls the screen up.
//
// Output goes through one sink (services/console_sink.h). Every write runs
// the break handling afterwards.
#pragma once

#include <string_view>

namespace vimba {

void SetForeground(int colour);
void SetBackground(int colour);
void ClearConsole();
void ConsoleWrite(std::string_view cp437);
void ConsoleWrite(char c);
void ConsoleWriteLine(std::string_view cp437 = {});

}  // namespace vimba
