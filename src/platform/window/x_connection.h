// The X server as a peer that may die or stall: what happens to a display's
// connection to it (SDL's for the desktop window, the given window's own).
//
// A server that goes away (killed, the session ended) makes Xlib call its
// I/O error handler, whose default calls exit(1) from inside Xlib: the exit
// hooks never run, the recording is lost, and the static destructors then
// talk to the dead connection again. Here the handler only notes the loss and
// returns, and so does the per-connection exit handler Xlib calls next, so
// the Xlib call fails and returns to its caller. The display that owns the
// connection sees XConnectionLost(), makes no further call on it (and none
// of SDL's, which would use it) and ends the animation as its close does.
//
// Where that cannot work, the handler ends the run itself, with one line,
// the display closed without touching the server and status 1: a connection
// nobody watches (a libX11 without the exit handler, or SDL's before its
// window exists), or a library that keeps calling on the dead connection
// for a second after the loss instead of returning.
//
// A stalled server (stopped, or a network that holds its packets) blocks
// Xlib in poll() without end, where no signal is heard. A watchdog thread
// cuts the connection (shutdown() on its socket) when the program has been
// inside an X call for 0.7 s while a termination signal or the break key
// waits: the call then fails as for a server that went away, and the run
// ends as that signal asks.
#pragma once

// Xlib's Display, by the name Xlib gives it, without Xlib's macros.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

namespace vimba {

// Watches `connection` from now on: a lost connection is noted and the call
// returns; a stalled one is cut when an interrupt waits.
void WatchXConnection(_XDisplay* connection);

// Forgets `connection` before it is closed (its socket's number may be
// reused afterwards).
void ForgetXConnection(_XDisplay* connection);

// Installs the I/O error handler, for connections opened before they can be
// watched (SDL opens its own when video starts).
void GuardXConnections();

// True once a watched connection was lost (or cut because it stalled).
bool XConnectionLost();

// Marks the program as inside a call that may talk to the X server, for as
// long as it lives (nested ones count once).
class XServerCall {
 public:
  XServerCall();
  ~XServerCall();
  XServerCall(const XServerCall&) = delete;
  XServerCall& operator=(const XServerCall&) = delete;
};

}  // namespace vimba
