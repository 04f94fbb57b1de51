// A display back-end: what the graphics library needs of a screen.
//
// The library owns the picture (the colour indices and the 256 colour
// registers). A back-end opens a mode of the given size or fails with a
// reason, shows whole frames, hands the keys it has seen to the keyboard
// buffer when the keyboard asks (KeySource::PumpKeys), and closes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services/key_buffer.h"

namespace vimba {

// One frame as the library holds it: `indices` has width * height colour
// indices, row by row; `registers` has 256 triples of 6-bit DAC values, 0..63.
struct Picture {
  int width = 0;
  int height = 0;
  const std::uint8_t* indices = nullptr;
  const std::uint8_t* registers = nullptr;
};

class Display : public KeySource {
 public:
  // Sets the mode. On failure returns false and says why (one short phrase).
  virtual bool Open(int width, int height, std::string& reason) = 0;
  // Shows a frame; called once per frame, after the upload that ends it.
  virtual void Show(const Picture& picture) = 0;
  // Returns the screen to the text mode it was in before Open.
  virtual void Close() = 0;
};

}  // namespace vimba
