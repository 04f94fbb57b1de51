// The window's icon. The build makes it from the demo's own picture and
// embeds it in the program, whose generated source offers it here before the
// program runs; a program that offers none gets the desktop's default icon.
#pragma once

#include <cstdint>

namespace vimba {

struct WindowIcon {
  int size = 0;                        // width and height in pixels; 0: no icon
  const std::uint8_t* rgba = nullptr;  // size * size pixels of 8-bit red, green, blue, alpha
};

void OfferWindowIcon(WindowIcon icon);
WindowIcon OfferedWindowIcon();

}  // namespace vimba
