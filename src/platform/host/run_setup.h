// What a run connects before the program starts: the display the options
// ask for, the frame observers (the keyboard's key source, the --frames
// limit, the progress line) and the break action. Start-up, the tests and
// the benchmarks use it alike.
#pragma once

#include <cstdint>

#include "platform/options/options.h"

namespace vimba {

void ConnectRun(const Options& options);

// The settings both start-ups make last: the fixed seed (--seed), and the
// floating-point settings: round to nearest, no traps (faults are read from
// the status flags), all flags clear.
void SetArithmeticAndSeed(const Options& options);

// The progress line (of a headless run) shows the size of the file being
// written, as `bytes` tells it.
void ShowFileSizeInProgress(std::uint64_t (*bytes)());

// The break key's action: empties the keyboard, gives the text screen back,
// writes "^C" (unless the terminal has echoed Ctrl-C itself) and a line end
// on the console and ends with status 255.
[[noreturn]] void BreakTheProgram();

}  // namespace vimba
