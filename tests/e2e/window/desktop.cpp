#include "e2e/window/desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace vimba::test {

PrivateDesktop::PrivateDesktop(int width, int height, Access access, ServerOffers offers) {
  int fds[2];
  if (pipe(fds) != 0) return;
  std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                std::to_string(width) + "x" + std::to_string(height) + "x" +
                                    std::to_string(offers.depth),
                                "-nolisten", "tcp", "-noreset"};
  if (access == Access::EveryUser) args.emplace_back("-ac");
  if (!offers.sharedMemory) args.insert(args.end(), {"-extension", "MIT-SHM"});
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  display_ = ":" + number;
  setenv("DISPLAY", display_.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("SDL_VIDEODRIVER");
}

PrivateDesktop::~PrivateDesktop() {
  if (windowManager_ > 0) {
    kill(windowManager_, SIGTERM);
    waitpid(windowManager_, nullptr, 0);
  }
  if (pid_ <= 0) return;
  kill(pid_, SIGCONT);  // a stopped server ends too
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // What a killed server could not remove itself.
  const std::string number = display_.substr(1);
  unlink(("/tmp/.X" + number + "-lock").c_str());
  unlink(("/tmp/.X11-unix/X" + number).c_str());
}

void PrivateDesktop::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

namespace {

// Whether a window manager that follows the EWMH runs: it names its check
// window on the root window.
bool WindowManagerRuns() {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  bool runs = false;
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                           &after, &data) == Success) {
      runs = items == 1;
    }
    if (data) XFree(data);
  }
  XCloseDisplay(x);
  return runs;
}

}  // namespace

bool PrivateDesktop::StartWindowManager() {
  if (pid_ <= 0 || windowManager_ > 0) return windowManager_ > 0;
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return false;
  windowManager_ = pid;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    if (WindowManagerRuns()) return true;
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;  // not installed, or it failed
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  windowManager_ = -1;
  return false;
}

namespace {

// A window that went away is a failed check, not the end of the test
// program (Xlib's default handler exits).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

ScreenArea InnerArea(unsigned long window) {
  ScreenArea area;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return area;
  XErrorHandler previous = XSetErrorHandler(IgnoreXError);
  XWindowAttributes attributes{};
  Window child = 0;
  if (XGetWindowAttributes(x, window, &attributes) &&
      XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &area.x, &area.y, &child)) {
    area.w = attributes.width;
    area.h = attributes.height;
  }
  XCloseDisplay(x);
  XSetErrorHandler(previous);
  return area;
}

ScreenArea OuterArea(unsigned long window) {
  ScreenArea area = InnerArea(window);
  Display* x = XOpenDisplay(nullptr);
  if (!x) return area;
  Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", True);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (extents != None &&
      XGetWindowProperty(x, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &items, &after, &data) ==
          Success &&
      items == 4 && format == 32) {
    const auto* v = reinterpret_cast<const long*>(data);  // left, right, top, bottom
    area.x -= static_cast<int>(v[0]);
    area.y -= static_cast<int>(v[2]);
    area.w += static_cast<int>(v[0] + v[1]);
    area.h += static_cast<int>(v[2] + v[3]);
  }
  if (data) XFree(data);
  XCloseDisplay(x);
  return area;
}

ToolResult RunTool(const std::vector<std::string>& args) {
  ToolResult result;
  int out[2];
  if (pipe(out) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  argv.reserve(copy.size() + 1);
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (failed == 0) {
    char buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) result.out.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  close(out[0]);
  return result;
}

unsigned long FindWindow(const std::string& titlePrefix, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    ToolResult r = RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + titlePrefix});
    if (r.status == 0 && !r.out.empty()) return std::strtoul(r.out.c_str(), nullptr, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

std::string WindowTitle(unsigned long window) {
  ToolResult r = RunTool({"xdotool", "getwindowname", std::to_string(window)});
  if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

bool SendKeys(unsigned long window, const std::vector<std::string>& keys) {
  std::string id = std::to_string(window);
  if (RunTool({"xdotool", "windowfocus", "--sync", id}).status != 0) return false;
  std::vector<std::string> args{"xdotool", "key", "--delay", "50"};
  args.insert(args.end(), keys.begin(), keys.end());
  return RunTool(args).status == 0;
}

bool AskWindowToClose(unsigned long window) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(x, window, False, NoEventMask, &event);
  XSync(x, False);
  XCloseDisplay(x);
  return sent != 0;
}

bool MaximiseWindow(unsigned long window, bool on) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  // _NET_WM_STATE: the EWMH request a pager or a title bar's button sends.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(x, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // from an application
  Status sent = XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(x, False);
  XCloseDisplay(x);
  return sent != 0;
}

bool ClickInWindow(unsigned long window) {
  ScreenArea area = InnerArea(window);
  return RunTool({"xdotool", "mousemove", std::to_string(area.x + area.w / 2), std::to_string(area.y + area.h / 2),
                  "click", "1"})
             .status == 0;
}

bool EndCreditsScreen(unsigned long window, const std::function<std::string()>& out, int timeoutMs) {
  const std::string signOff = "---------- Vimba says: Koppiekrauw! -----------\n";
  auto shown = [&] {
    const std::string text = out();
    return text.size() >= signOff.size() && text.compare(text.size() - signOff.size(), signOff.size(), signOff) == 0;
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!shown()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return SendKeys(window, {"space"});
}

Capture CaptureWindow(unsigned long window) {
  ToolResult r = RunTool({"xwd", "-silent", "-id", std::to_string(window)});
  return r.status == 0 ? ParseXwd(r.out) : Capture{};
}

Capture WindowIcon(unsigned long window) {
  Capture icon;
  Display* x = XOpenDisplay(nullptr);
  if (!x) return icon;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 2) {
    // Format 32 properties come as C longs: width, height, then the pixels.
    const auto* cards = reinterpret_cast<const unsigned long*>(data);
    auto width = static_cast<int>(cards[0]), height = static_cast<int>(cards[1]);
    if (width > 0 && height > 0 && count >= 2 + static_cast<unsigned long>(width) * height) {
      icon.width = width;
      icon.height = height;
      for (unsigned long i = 0; i < static_cast<unsigned long>(width) * height; ++i) {
        icon.pixels.push_back(static_cast<std::uint32_t>(cards[2 + i]));
      }
    }
  }
  if (data) XFree(data);
  XCloseDisplay(x);
  return icon;
}

namespace {

std::uint32_t Card32(const std::string& b, std::size_t at) {
  auto u = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])); };
  return (u(0) << 24) | (u(1) << 16) | (u(2) << 8) | u(3);  // the header is big-endian
}

int Shift(std::uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

int Bits(std::uint32_t mask) {
  int n = 0;
  for (; mask; mask &= mask - 1) ++n;
  return n;
}

// A channel's value under `mask`, scaled to 8 bits and rounded.
std::uint32_t Channel8(std::uint32_t pixel, std::uint32_t mask) {
  const std::uint32_t largest = mask >> Shift(mask);
  if (largest == 0) return 0;
  return (((pixel & mask) >> Shift(mask)) * 255 + largest / 2) / largest;
}

}  // namespace

Capture SettledCapture(unsigned long window, std::chrono::milliseconds gap, std::chrono::milliseconds limit,
                       const std::function<bool(const Capture&)>& ready) {
  const auto end = std::chrono::steady_clock::now() + limit;
  Capture capture = CaptureWindow(window);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(gap);
    Capture again = CaptureWindow(window);
    const bool settled = again.width > 0 && again.pixels == capture.pixels && (!ready || ready(again));
    capture = std::move(again);
    if (settled) break;
  }
  return capture;
}

void SaveCapture(const Capture& picture, const std::string& path) {
  std::ofstream ppm(path, std::ios::binary);
  ppm << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
  for (std::uint32_t p : picture.pixels) {
    ppm.put(static_cast<char>(p >> 16)).put(static_cast<char>(p >> 8)).put(static_cast<char>(p));
  }
}

Capture ParseXwd(const std::string& b) {
  if (b.size() < 100) return {};
  std::uint32_t headerSize = Card32(b, 0), format = Card32(b, 8), width = Card32(b, 16),
                height = Card32(b, 20), byteOrder = Card32(b, 28), bitsPerPixel = Card32(b, 44),
                bytesPerLine = Card32(b, 48), red = Card32(b, 56), green = Card32(b, 60),
                blue = Card32(b, 64), colours = Card32(b, 76);
  std::size_t data = headerSize + static_cast<std::size_t>(colours) * 12;
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24 && bitsPerPixel != 16) ||
      b.size() < data + static_cast<std::size_t>(bytesPerLine) * height) {
    return {};
  }
  Capture c{static_cast<int>(width), static_cast<int>(height), {}, {Bits(red), Bits(green), Bits(blue)}};
  c.pixels.reserve(static_cast<std::size_t>(width) * height);
  std::size_t bytes = bitsPerPixel / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::size_t at = data + static_cast<std::size_t>(y) * bytesPerLine + x * bytes;
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < bytes; ++i) {
        auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i]));
        v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));  // 0: LSB first
      }
      c.pixels.push_back((Channel8(v, red) << 16) | (Channel8(v, green) << 8) | Channel8(v, blue));
    }
  }
  return c;
}

}  // namespace vimba::test
