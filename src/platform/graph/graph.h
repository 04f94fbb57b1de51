// The graphics library: BGI-style driver registration, opening with
// detection, clipped single-pixel plots, close, and the video BIOS block load
// of colour registers.
//
// The library keeps the screen (one 8-bit colour index per pixel) and the 256
// colour registers (three 6-bit DAC values each) itself. A plot is a bounds
// check and a store. The upload of colour registers that ends a frame is
// where the frame is shown: the library hands the picture to the display and
// to the frame observers the platform registered (graph/graph_setup.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace vimba {

using DetectFunction = std::int16_t (*)();

// Result codes the open leaves in the driver variable on failure.
inline constexpr std::int16_t kGrNotDetected = -2;
inline constexpr std::int16_t kGrFileNotFound = -3;
inline constexpr std::int16_t kGrInvalidDriver = -4;
inline constexpr std::int16_t kGrInvalidMode = -10;
inline constexpr std::int16_t kGrError = -11;
inline constexpr std::int16_t kGrDriverTableFull = -11;

// Adds a driver to the table: its name (compared without regard to case) and
// its detection function. Returns the driver's number, or a negative code
// when the table is full.
std::int16_t RegisterDriver(std::string_view name, DetectFunction detect);

// Opens graphics. With driver = 0 the registered detection functions are
// asked in order; the first that returns 0 or more selects its driver in that
// mode. The driver file is the driver's name in upper case + ".BGI", looked up
// in `path`; the empty path means the current directory and then the
// installed program's folders (graph/graph_setup.h). On failure the display
// stays closed, `driver` holds a negative code and one line on standard error
// says why.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path);

// Sets pixel (x, y) to `colour` when it lies on the screen; nothing otherwise.
// A plot on a display that is not open ends the program with the library's
// error line and exit status 1.
void PlotPixel(std::int16_t x, std::int16_t y, int colour);

// Back to the text mode from before the open. Does nothing when not open.
void CloseDisplay();

// Register first + k := triple k of `table`, for k = 0..count - 1; each
// component keeps its low 6 bits, as the DAC does.
void LoadColourRegisters(int first, int count, const std::uint8_t* table);

}  // namespace vimba
