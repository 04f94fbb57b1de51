// SDL's video subsystem, started once for the process.
#pragma once

#include <string>

namespace vimba {

// Starts SDL video on a real desktop: the driver the user named in
// SDL_VIDEODRIVER, otherwise x11 and then wayland, never SDL's invisible
// offscreen or dummy drivers. SDL installs no signal handlers: SIGINT is the
// break key and SIGTERM the platform's own. On failure says why.
bool StartVideo(std::string& reason);

// Stops SDL altogether; StartVideo may start it again.
void StopVideo();

}  // namespace vimba
