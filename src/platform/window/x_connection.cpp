#include "platform/window/x_connection.h"

#include <pthread.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/services/clock.h"
#include "platform/services/interrupts.h"
#include "platform/services/termination.h"

// Xlib last: its macros (None, Status, Bool) would shadow names above.
#include <X11/Xlib.h>

namespace vimba {

namespace {

// Inside an X call this long while an interrupt waits: the server stalls.
constexpr std::int64_t kStallNs = 700'000'000;
constexpr long kWatchdogTickNs = 100'000'000;
// Still called on the lost connection this long after the loss: the library
// that called loops on it instead of returning.
constexpr std::int64_t kLoopNs = 1'000'000'000;

std::mutex watchedMutex;
std::vector<::Display*> watched;  // under watchedMutex
std::once_flag watchdogStarted;

std::atomic<bool> lost{false};
std::atomic<bool> cut{false};                 // the watchdog closed a stalled connection
std::atomic<std::int64_t> callStartNs{0};     // when the outermost X call began; 0: none
int callDepth = 0;                            // the program's thread only
std::int64_t lostAtNs = 0;                    // the program's thread only (the handler runs there)

bool Watched(::Display* connection) {
  std::lock_guard lock(watchedMutex);
  return std::find(watched.begin(), watched.end(), connection) != watched.end();
}

// The run cannot go back into the library that called: it ends here. The
// display closes without a word to the server (XConnectionLost() holds), so
// the screenshot is written; the way out finishes the recording.
[[noreturn]] void EndWithoutTheServer() {
  CloseDisplay();
  ExitProgram(1);
}

extern "C" int OnXIoError(::Display* connection) {
  const std::int64_t now = NowNs();
  if (!lost.exchange(true)) {
    lostAtNs = now;
    if (cut) {
      std::fprintf(stderr, "vimba: the X display %s stopped answering; its connection was closed\n",
                   DisplayString(connection));
    } else {
      std::fprintf(stderr, "vimba: the X display %s went away\n", DisplayString(connection));
    }
  }
  if (!Watched(connection) || now - lostAtNs > kLoopNs) EndWithoutTheServer();
  return 0;  // Xlib goes on to the connection's exit handler
}

// Returning makes the failed Xlib call return to its caller; every later call
// on the connection fails the same way.
extern "C" void OnXIoErrorExit(::Display*, void*) {}

// Cuts the watched connections once the program has been inside an X call
// for kStallNs while an interrupt waited all that time.
void WatchForStalls() {
  std::int64_t urgentSinceNs = 0;
  for (;;) {
    timespec tick{0, kWatchdogTickNs};
    nanosleep(&tick, nullptr);
    const std::int64_t now = NowNs();
    if (!ExitIsUrgent()) {
      urgentSinceNs = 0;
      continue;
    }
    if (urgentSinceNs == 0) urgentSinceNs = now;
    const std::int64_t callStart = callStartNs.load();
    if (callStart == 0 || now - std::max(callStart, urgentSinceNs) < kStallNs || cut) continue;
    std::lock_guard lock(watchedMutex);
    if (watched.empty()) continue;
    cut = true;
    for (::Display* connection : watched) shutdown(ConnectionNumber(connection), SHUT_RDWR);
  }
}

// The watchdog takes no signal: they go to the program's thread, where
// blocking calls must wake up for them.
void StartWatchdog() {
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread(WatchForStalls).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void GuardXConnections() { XSetIOErrorHandler(OnXIoError); }

void WatchXConnection(_XDisplay* connection) {
  GuardXConnections();
  XSetIOErrorExitHandler(connection, OnXIoErrorExit, nullptr);
  {
    std::lock_guard lock(watchedMutex);
    watched.push_back(connection);
  }
  std::call_once(watchdogStarted, StartWatchdog);
}

void ForgetXConnection(_XDisplay* connection) {
  std::lock_guard lock(watchedMutex);
  watched.erase(std::remove(watched.begin(), watched.end(), connection), watched.end());
}

bool XConnectionLost() { return lost; }

XServerCall::XServerCall() {
  if (callDepth++ == 0) callStartNs = NowNs();
}

XServerCall::~XServerCall() {
  if (--callDepth == 0) callStartNs = 0;
}

}  // namespace vimba
