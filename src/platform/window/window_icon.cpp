#include "platform/window/window_icon.h"

namespace vimba {

namespace {

// Constant-initialised, so an offer made while the program's static objects
// are initialised always finds it ready.
WindowIcon offered;

}  // namespace

void OfferWindowIcon(WindowIcon icon) { offered = icon; }
WindowIcon OfferedWindowIcon() { return offered; }

}  // namespace vimba
