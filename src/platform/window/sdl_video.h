// SDL's video subsystem, started once for the process.
#pragma once

#include <SDL.h>

#include <string>

#include "platform/window/x_connection.h"

namespace vimba {

// Starts SDL video on a real desktop: the driver the user named in
// SDL_VIDEODRIVER, otherwise x11 and then wayland, never SDL's invisible
// offscreen or dummy drivers. SDL installs no signal handlers: SIGINT is the
// break key and SIGTERM the platform's own. On failure says why.
bool StartVideo(std::string& reason);

// Stops SDL altogether; StartVideo may start it again.
void StopVideo();

// The X connection SDL draws `window` through; null on another video driver.
_XDisplay* XConnectionOf(SDL_Window* window);

}  // namespace vimba
