// Preloaded into the program (LD_PRELOAD) by a screensaver test: a given
// window frees its graphics context only when it closes, after the
// animation, so this XFreeGC holds the close at that point. It makes the
// file "closing" in VIMBA_SLOW_CLOSE_DIR, waits (at most 30 s) until the
// test makes "go" there, then frees the context as Xlib does. A signal the
// test sends meanwhile arrives outside the animation, at a known moment.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <X11/Xlib.h>

extern "C" int XFreeGC(Display* display, GC gc) {
  using Real = int (*)(Display*, GC);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XFreeGC"));
  if (const char* dir = std::getenv("VIMBA_SLOW_CLOSE_DIR")) {
    const std::string closing = std::string(dir) + "/closing", go = std::string(dir) + "/go";
    const int fd = open(closing.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
    for (int i = 0; i < 3000 && access(go.c_str(), F_OK) != 0; ++i) {
      timespec tick{0, 10'000'000};
      nanosleep(&tick, nullptr);  // a signal ends it early: the loop looks again
    }
  }
  return real(display, gc);
}
