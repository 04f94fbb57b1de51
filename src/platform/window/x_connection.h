// The X server as a peer that may die or stall: what happens to a display's
// connection to it (SDL's for the desktop window, the given window's own).
//
// A server that goes away (killed, the session ended) makes Xlib call its
// I/O error handler, whose default calls exit(1) from inside Xlib: the exit
// hooks never run, the recording is lost, and the static destructors then
// talk to the dead connection again. Here the handler writes one line and
// then does what the connection was watched for:
//
// - Returns: the handler and the connection's exit handler return, so the
//   Xlib call fails back to its caller, which makes no further call on the
//   connection and ends the animation as its window going away does. Only
//   for code that calls Xlib itself and checks XConnectionLost() after each
//   call (the given window).
// - EndsRun: the handler never returns. A library that called Xlib (SDL,
//   and Mesa under it) goes on with a dead connection as if it were alive:
//   it was seen to crash (SIGSEGV), to exit(1) from Xlib's error handler, or
//   to wait forever in XIfEvent for an event that never comes. So the run
//   ends here: the display is closed without a word to the server (so the
//   screenshot is written), a termination signal or the break key that
//   waits then ends the run as it asks outside the animation, and otherwise
//   the run ends with status 1; the way out finishes the recording. A
//   connection nobody watches (SDL's before its window exists) ends the run
//   the same way.
//
// A stalled server (stopped, or a network that holds its packets) blocks
// Xlib in poll() without end, where no signal is heard. A watchdog thread
// cuts the watched connections (shutdown() on their sockets) when the
// program has been inside an X call for 0.7 s without coming back or doing
// anything (its thread moved no byte to or from the kernel and used no
// processor time: a slow link or a slow present is progress) while a
// termination signal or the break key has waited 0.2 s, or when the
// interrupt has waited 5 s for a call that answers, but slowly: the call
// then fails as for a server that went away.
// Before any connection is watched (a stall while connecting), there is no
// display open yet and the watchdog ends the run as the interrupt asks.
#pragma once

// Xlib's Display, by the name Xlib gives it, without Xlib's macros.
struct _XDisplay;  // NOLINT(bugprone-reserved-identifier)

namespace vimba {

// What the run does when a watched connection is lost (see above).
enum class XLoss { Returns, EndsRun };

// Watches `connection` from now on: its loss is handled as `onLoss` says; a
// stall is cut when an interrupt waits.
void WatchXConnection(_XDisplay* connection, XLoss onLoss);

// Forgets `connection` before it is closed (its socket's number may be
// reused afterwards).
void ForgetXConnection(_XDisplay* connection);

// Installs the I/O error handler and starts the watchdog, before the first
// connection is opened (SDL opens its own when video starts): a server that
// dies or stalls before the connection can be watched ends the run too.
void GuardXConnections();

// True once an X connection was lost (or cut because it stalled).
bool XConnectionLost();

// Marks the program as inside a call that may talk to the X server, for as
// long as it lives (nested ones count once).
class XServerCall {
 public:
  XServerCall();
  ~XServerCall();
  // The program came back from Xlib: a call that waits in a loop (for a key,
  // through a pause) marks each round, so that only a wait that never comes
  // back counts as a stall.
  void CameBack();
  XServerCall(const XServerCall&) = delete;
  XServerCall& operator=(const XServerCall&) = delete;
};

}  // namespace vimba
