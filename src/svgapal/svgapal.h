// SvgaPal: opening the 256-colour SVGA mode, and the working colour table.
#pragma once

#include <cstdint>

namespace vimba {

// --- display ---------------------------------------------------------------

extern std::int16_t SvgaMode;      // the driver mode DetectSvga reports
extern std::int16_t DriverNumber;  // 0 asks for detection; the open writes back
extern std::int16_t DriverMode;    // the mode the open selected

// Reports SvgaMode to the graphics library: the svga256 driver is always
// present, in that mode.
std::int16_t DetectSvga();

// Registers the svga256 driver and opens graphics in `mode` with detection.
// Reports nothing: the open may fail.
void InitSvga(std::int16_t mode);

// --- palette ---------------------------------------------------------------

// 256 entries of red, green, blue; each byte a 6-bit colour-register value,
// 0..63. Entry i lies at bytes 3i..3i+2, the layout the register load reads.
extern std::uint8_t Palette[256 * 3];

// Stores the low 8 bits of r, g, b as entry `index`; an index outside 0..255
// names no entry and changes nothing.
void SetRGB(int index, int r, int g, int b);

// Loads colour registers 1..255 from the table at byte (offset mod 256):
// entry i goes to register i + 1.
void UploadPalette(int offset);

// Moves the colours of the entries first, first + |step|, ... up to last by
// one place: toward lower indices for a positive step, toward higher indices
// for a negative one. The last member of the stride takes the first's colour
// (or the reverse). Members below 0 or above 255 are left out.
void RotatePalette(std::int16_t first, std::int16_t last, std::int16_t step);

// Black everywhere, with the 16 greys 63, 59, ..., 3 at entries 1..16. No upload.
void ResetPalette();

// Fills entries 1..254 with a chain of random colour gradients and uploads.
void RandomPalette();

}  // namespace vimba
