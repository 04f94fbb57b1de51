#include "platform/window/x_connection.h"

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/process/clock.h"
#include "platform/process/interrupts.h"
#include "platform/process/quoted.h"
#include "platform/process/termination.h"
#include "platform/process/worker_thread.h"

// Xlib last: its macros (None, Status, Bool) would shadow names above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace vimba {

namespace {

// Inside an X call this long without coming back or doing anything, while
// an interrupt waits: the server stalls.
constexpr std::int64_t kStallNs = 700'000'000;
// How long an interrupt waits before a stalled call is cut: a call that was
// only slow gets this long to come back and let the program act on it.
constexpr std::int64_t kComeBackNs = 200'000'000;
// How long an interrupt waits for an X call that answers, but slowly (a
// frame over a slow link): a signal is never held up for good, even by a
// server that trickles.
constexpr std::int64_t kSlowNs = 5'000'000'000;
constexpr long kWatchdogTickNs = 100'000'000;
// Processor time the program's thread spends in one tick that counts as
// work: 1 % of one processor, far above what a thread blocked in poll()
// spends.
constexpr std::int64_t kWorkingCpuNs = kWatchdogTickNs / 100;

struct Watched {
  ::Display* connection;
  XLoss onLoss;
};

std::mutex watchedMutex;
std::vector<Watched> watched;  // under watchedMutex
bool everWatched = false;      // under watchedMutex: a connection was watched once
std::once_flag watchdogStarted;

std::atomic<bool> lost{false};
std::atomic<bool> cut{false};              // the watchdog closed a stalled connection
std::atomic<bool> cutSlow{false};          // one that answered, but too slowly
// When the outermost X call began or last came back; 0: none.
std::atomic<std::int64_t> callStartNs{0};
// The watchdog is ending the run for a call not yet watched: the program's
// thread, should that call return meanwhile, waits instead of going on.
std::atomic<bool> watchdogEnds{false};
int callDepth = 0;                         // the program's thread only
// The program's thread, whose work the watchdog watches: its id, for its
// counters in /proc, and its processor-time clock.
std::atomic<pid_t> programThread{0};
std::atomic<clockid_t> programClock{CLOCK_THREAD_CPUTIME_ID};
std::atomic<bool> programClockKnown{false};

bool ReturnsOnLoss(::Display* connection) {
  std::lock_guard lock(watchedMutex);
  return std::any_of(watched.begin(), watched.end(), [&](const Watched& w) {
    return w.connection == connection && w.onLoss == XLoss::Returns;
  });
}

// The run cannot go back into the library that called: it ends here. The
// display closes without a word to the server (XConnectionLost() holds), so
// the screenshot is written; with the display closed, a waiting termination
// signal or break key ends the run as it does outside the animation; the way
// out finishes the recording.
[[noreturn]] void EndWithoutTheServer() {
  CloseDisplay();
  ActOnInterrupts();
  ExitProgram(1);
}

extern "C" int OnXIoError(::Display* connection) {
  if (!lost.exchange(true)) {
    const char* name = DisplayString(connection);
    const std::string shown = Quoted(name ? name : "");
    if (cut) {
      std::fprintf(stderr, "vimba: the X display %s %s; its connection was closed\n", shown.c_str(),
                   cutSlow ? "answered too slowly" : "stopped answering");
    } else {
      std::fprintf(stderr, "vimba: the X display %s went away\n", shown.c_str());
    }
  }
  if (!ReturnsOnLoss(connection)) EndWithoutTheServer();
  return 0;  // Xlib goes on to the connection's exit handler
}

// Returning makes the failed Xlib call return to its caller; every later call
// on the connection fails the same way.
extern "C" void OnXIoErrorExit(::Display*, void*) {}

// Acts on the waiting interrupt from the watchdog's thread while the
// program's thread is still inside the X call that began at `callStart`;
// should that call return meanwhile, ~XServerCall holds the program's thread.
void EndForTheCall(std::int64_t callStart) {
  watchdogEnds = true;
  if (callStartNs.load() == callStart) ActOnInterrupts();
  watchdogEnds = false;
}

// What the program's thread does inside a long X call, seen from outside
// it: the bytes it handed to the kernel or took from it (the server took
// some of a request, or sent something back: /proc's rchar and wchar), and
// its processor time (it, or the GL library it called, still computing the
// frame). A present that is slow (a large frame, a slow link) changes one
// or the other every tick; a server that stopped answering leaves the
// thread blocked in poll(), both still. The program's other threads (the
// recording's, a sanitizer's, the GL library's rasterisers) are no sign of
// the server: their work is not counted.
struct Activity {
  std::int64_t bytes = -1;  // -1: unknown
  std::int64_t cpuNs = -1;  // -1: unknown
};

std::int64_t ProgramThreadCpuNs() {
  timespec t{};
  if (!programClockKnown || clock_gettime(programClock.load(), &t) != 0) return -1;
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t ProgramThreadBytes() {
  const pid_t thread = programThread.load();
  if (thread == 0) return -1;
  std::ifstream io("/proc/self/task/" + std::to_string(thread) + "/io");
  std::int64_t bytes = -1;
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("rchar:", 0) == 0 || line.rfind("wchar:", 0) == 0) {
      bytes = std::max<std::int64_t>(bytes, 0) + std::atoll(line.c_str() + 6);
    }
  }
  return bytes;
}

Activity Measure() { return {ProgramThreadBytes(), ProgramThreadCpuNs()}; }

bool Worked(const Activity& before, const Activity& now) {
  return (now.bytes >= 0 && now.bytes != before.bytes) ||
         (now.cpuNs >= 0 && before.cpuNs >= 0 && now.cpuNs - before.cpuNs >= kWorkingCpuNs);
}

// Cuts the watched connections once the program has been inside an X call
// for kStallNs without coming back or doing anything (Activity), and an
// interrupt has waited kComeBackNs; or once an interrupt has waited kSlowNs
// on a call that answers, but slowly.
// A server that stopped answering before the interrupt came is cut soon
// after it; one that stops after, kStallNs into the call. Before any
// connection is watched (SDL starting its video, a given window connecting)
// there is none to cut and no display open: the waiting interrupt then ends
// the program from here, as it does before the animation. The program's
// thread is blocked inside Xlib meanwhile and touches nothing the way out
// uses.
void WatchForStalls() {
  std::int64_t urgentSinceNs = 0;
  std::int64_t workedNs = 0;  // when the program last did something
  Activity last = Measure();
  for (;;) {
    timespec tick{0, kWatchdogTickNs};
    nanosleep(&tick, nullptr);
    const std::int64_t now = NowNs();
    const Activity activity = Measure();
    if (Worked(last, activity)) workedNs = now;
    last = activity;
    if (!ExitIsUrgent()) {
      urgentSinceNs = 0;
      continue;
    }
    if (urgentSinceNs == 0) urgentSinceNs = now;
    const std::int64_t callStart = callStartNs.load();
    if (callStart == 0 || cut) continue;
    const bool stalled = now - std::max(callStart, workedNs) >= kStallNs && now - urgentSinceNs >= kComeBackNs;
    const bool tooSlow = now - std::max(callStart, urgentSinceNs) >= kSlowNs;
    if (!stalled && !tooSlow) continue;
    std::unique_lock lock(watchedMutex);
    if (!everWatched) {
      lock.unlock();
      EndForTheCall(callStart);
      continue;
    }
    if (watched.empty()) continue;
    cutSlow = !stalled;
    cut = true;
    for (const Watched& w : watched) shutdown(ConnectionNumber(w.connection), SHUT_RDWR);
  }
}

// The watchdog takes no signal (process/worker_thread.h).
void StartWatchdog() { StartWorkerThread(WatchForStalls).detach(); }

}  // namespace

namespace {

// Xlib's own handler of a request the server refused: a message, then
// exit(1) from inside Xlib.
XErrorHandler xlibErrorHandler = nullptr;

// A message sent to a window that is already gone is no fault of the run.
// SDL wakes its own wait for events with a message to its window sent on a
// second connection of its own, and the server may take that message after
// the first connection destroyed the window: no order holds between two
// connections. The refusal then comes as SDL closes that connection, and
// Xlib's handler would end a run that ended well with status 1. Every other
// refusal goes to Xlib's handler as before (SDL's own handler, installed
// after this one, passes it on to it).
extern "C" int OnXRequestRefused(::Display* connection, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return xlibErrorHandler ? xlibErrorHandler(connection, error) : 0;
}

}  // namespace

void GuardXConnections() {
  static std::once_flag handlerSet;
  std::call_once(handlerSet, [] { xlibErrorHandler = XSetErrorHandler(OnXRequestRefused); });
  programThread = gettid();
  clockid_t clock{};
  if (pthread_getcpuclockid(pthread_self(), &clock) == 0) {
    programClock = clock;
    programClockKnown = true;
  }
  XSetIOErrorHandler(OnXIoError);
  std::call_once(watchdogStarted, StartWatchdog);
}

void WatchXConnection(_XDisplay* connection, XLoss onLoss) {
  GuardXConnections();
  if (onLoss == XLoss::Returns) XSetIOErrorExitHandler(connection, OnXIoErrorExit, nullptr);
  std::lock_guard lock(watchedMutex);
  watched.push_back({connection, onLoss});
  everWatched = true;
}

void ForgetXConnection(_XDisplay* connection) {
  std::lock_guard lock(watchedMutex);
  watched.erase(std::remove_if(watched.begin(), watched.end(),
                               [&](const Watched& w) { return w.connection == connection; }),
                watched.end());
}

bool XConnectionLost() { return lost; }

XServerCall::XServerCall() {
  if (callDepth++ == 0) callStartNs = NowNs();
}

void XServerCall::CameBack() {
  if (callDepth > 0) callStartNs = NowNs();
}

XServerCall::~XServerCall() {
  if (--callDepth != 0) return;
  callStartNs = 0;
  while (watchdogEnds) {
    timespec wait{0, kWatchdogTickNs / 10};
    nanosleep(&wait, nullptr);
  }
}

}  // namespace vimba
