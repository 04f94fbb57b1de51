// The program driver: module initialisation, the start-up sequence, the frame
// loop and the shutdown, in the order that ties the other modules together.
#pragma once

#include <cstdint>

#include "main/run_state.h"

namespace vimba {

// The program's own module initialisation (SeedTab: nothing; ClockSeed:
// seeds the random source).
void InitModules();

// Start-up steps 1..14: seeds, tables, particles, display, palettes.
void StartUp();

// One frame. Returns false once the frame has read q or Esc.
bool RunFrame();

// Releases the heap blocks, closes the display, shows the credits, exits 0.
[[noreturn]] void ShutDown();

// The main program: start-up, frames until q or Esc, shutdown.
[[noreturn]] void VimbaMain();

// The frame counter after `frame`. Past 2147483647 it steps back by a
// multiple of 656700, the least common multiple of 55, 199 and 300, so every
// remainder the animation takes of it goes on as if the counter were wider.
std::int32_t NextFrame(std::int32_t frame);

}  // namespace vimba
