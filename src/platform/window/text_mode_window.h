// The desktop window after the animation: the VGA's 80 x 25 colour text
// mode, as the PC's screen returned to it when graphics closed. The window
// shows the console's cells (services/console_sink.h) at 720 x 400 dots,
// filling the picture's 4:3 place as the graphics did, sharp-scaled; the
// cursor blinks where the text ends.
//
// The graphics window hands its SDL window over when it closes. On a normal
// end of the program the text screen stays in view until a key, a click,
// the close button or 10 seconds, whichever comes first; F11 and Alt+Enter
// still turn fullscreen on and off there, and the desktop's own keys (a
// modifier alone, Alt+Tab, Super with a key) are no answer
// (window/window_keys.h). The break key and the termination signals keep
// their own endings, and an animation that a termination signal ended does
// not wait. Every way out destroys the window.
#pragma once

#include <SDL.h>

#include "platform/present/letterbox.h"
#include "platform/window/canvas.h"
#include "platform/window/x_connection.h"

namespace vimba {

// Takes over the window on `canvas` and `renderer` (the closing graphics
// window's, its textures already gone) and the watch on SDL's X connection
// (canvas.x, null off X11; x_connection.h); `scaling` places the text screen
// where the picture was.
void EnterTextMode(const Canvas& canvas, SDL_Renderer* renderer, Scaling scaling);

// Destroys the window the text mode holds, if any, and stops SDL's video;
// after a lost X connection, makes no call on it.
void LeaveTextMode();

// How long the text screen waits for the user at the end.
constexpr Uint32 kTextModeHoldMs = 10000;

}  // namespace vimba
