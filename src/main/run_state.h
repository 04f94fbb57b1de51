// The main program's module variables that the view reads as well. They are
// defined with the program driver (main/driver.cpp), which writes them.
#pragma once

#include <cstdint>

namespace vimba {

extern double* Seeds;      // the run's seed table, entries 0..100
extern std::int32_t Frame; // frame counter: frame n sets it to n
extern std::uint8_t Key;   // the last character read from the keyboard

}  // namespace vimba
