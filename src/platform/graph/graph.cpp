#include "platform/graph/graph.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/display.h"
#include "platform/graph/driver_file.h"
#include "platform/graph/graph_setup.h"
#include "platform/process/exit_hooks.h"
#include "platform/process/quoted.h"
#include "platform/process/termination.h"
#include "platform/services/console.h"

namespace vimba {

namespace {

struct RegisteredDriver {
  std::string name;  // upper case
  DetectFunction detect = nullptr;
};

constexpr std::size_t kMaxDrivers = 10;
std::vector<RegisteredDriver> drivers;

GraphState state = GraphState::NeverOpened;
std::unique_ptr<Display> display;
int screenWidth = 0, screenHeight = 0;
std::vector<std::uint8_t> screen;
std::array<std::uint8_t, 256 * 3> registers{};
bool plottedSinceOpen = false;
std::uint64_t framesShown = 0;
std::vector<FrameObserver*> observers;
DisplayFactory displayFactory;
std::vector<std::string> driverFolders;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

void Complain(const std::string& what) { std::fprintf(stderr, "vimba: %s\n", what.c_str()); }

Picture CurrentPicture() {
  return {screenWidth, screenHeight, screen.data(), registers.data()};
}

void CloseWith(bool normal) {
  // Closed from the start: a fault while the display closes (its X server
  // lost) that ends the run closes nothing a second time.
  state = GraphState::Closed;
  Picture picture = CurrentPicture();
  for (FrameObserver* observer : observers) observer->OnClose(picture, framesShown, normal);
  display->Close();
  display.reset();
}

// The one way out restores what the display changed (the terminal's modes,
// the window) on every exit, normal or fatal.
void CloseDisplayAtExit() {
  if (display) CloseWith(false);
}

bool OpenDisplay(RegisteredDriver& chosen, std::int16_t mode, const std::string& path,
                 std::int16_t& code) {
  std::string fileName;
  std::vector<std::uint8_t> bytes;
  std::string why;
  DriverFileFault fault = DriverFileFault::NotFound;
  if (!FindDriverFile(chosen.name + ".BGI", path, driverFolders, bytes, fault, why, fileName)) {
    code = fault == DriverFileFault::NotFound ? kGrFileNotFound : kGrInvalidDriver;
    Complain(Quoted(fileName) + ": " + why);
    return false;
  }
  DriverDescription description;
  if (!ParseDriverFile(bytes, description, why)) {
    code = kGrInvalidDriver;
    Complain(Quoted(fileName) + ": not a valid driver file (" + why + ")");
    return false;
  }
  if (description.name != chosen.name) {
    code = kGrInvalidDriver;
    Complain(Quoted(fileName) + ": driver file is for " + Quoted(description.name));
    return false;
  }
  if (mode < 0 || static_cast<std::size_t>(mode) >= description.modes.size()) {
    code = kGrInvalidMode;
    Complain(Quoted(fileName) + ": the driver has no mode " + std::to_string(mode));
    return false;
  }
  const DriverMode& m = description.modes[static_cast<std::size_t>(mode)];
  if (m.colours != 256) {
    code = kGrInvalidMode;
    Complain(Quoted(fileName) + ": mode " + std::to_string(mode) + " is not a 256-colour mode");
    return false;
  }
  why.clear();
  std::unique_ptr<Display> candidate = displayFactory ? displayFactory(why) : nullptr;
  if (!candidate || !candidate->Open(m.width, m.height, why)) {
    code = kGrError;
    Complain(why.empty() ? std::string("the display could not be opened") : why);
    return false;
  }
  display = std::move(candidate);
  static bool hookAdded = false;
  if (!hookAdded) {
    AddExitHook(CloseDisplayAtExit);
    SetTextScreenRestorer(CloseDisplayAtExit);
    hookAdded = true;
  }
  screenWidth = m.width;
  screenHeight = m.height;
  screen.assign(static_cast<std::size_t>(m.width) * m.height, 0);
  return true;
}

[[noreturn]] void GraphicsError(std::string_view line) {
  ConsoleWriteLine(line);
  ExitProgram(1);
}

// The library's error line for a plot while no display is open.
[[noreturn, gnu::cold, gnu::noinline]] void PlotWithoutDisplay() {
  GraphicsError(state == GraphState::NeverOpened
                    ? "BGI Error: Graphics not initialized (use InitGraph)"
                    : "BGI Error:  Not in graphics mode");
}

}  // namespace

std::int16_t RegisterDriver(std::string_view name, DetectFunction detect) {
  if (drivers.size() >= kMaxDrivers) return kGrDriverTableFull;
  drivers.push_back({Upper(name), detect});
  return static_cast<std::int16_t>(drivers.size());
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view path) {
  if (state == GraphState::Open) return;
  RegisteredDriver* chosen = nullptr;
  if (driver == 0) {
    for (RegisteredDriver& candidate : drivers) {
      std::int16_t detected = candidate.detect ? candidate.detect() : std::int16_t{-1};
      if (detected >= 0) {
        chosen = &candidate;
        mode = detected;
        break;
      }
    }
  } else if (driver > 0 && static_cast<std::size_t>(driver) <= drivers.size()) {
    chosen = &drivers[static_cast<std::size_t>(driver) - 1];
  }
  if (!chosen) {
    // This library knows no display hardware of its own to probe.
    driver = kGrNotDetected;
    Complain("no registered driver detected its hardware");
    return;
  }
  std::int16_t code = 0;
  if (!OpenDisplay(*chosen, mode, std::string(path), code)) {
    driver = code;
    return;
  }
  driver = static_cast<std::int16_t>(chosen - drivers.data() + 1);
  state = GraphState::Open;
  plottedSinceOpen = false;
  framesShown = 0;
  for (FrameObserver* observer : observers) observer->OnOpen(*display);
}

void PlotPixel(std::int16_t x, std::int16_t y, int colour) {
  if (state != GraphState::Open) [[unlikely]] PlotWithoutDisplay();
  plottedSinceOpen = true;
  // One unsigned comparison per axis also refuses negative coordinates.
  const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
  if (ux >= static_cast<unsigned>(screenWidth) || uy >= static_cast<unsigned>(screenHeight)) return;
  screen[uy * static_cast<std::size_t>(screenWidth) + ux] = static_cast<std::uint8_t>(colour);
}

void CloseDisplay() {
  if (state != GraphState::Open) return;
  CloseWith(true);
}

void LoadColourRegisters(int first, int count, const std::uint8_t* table) {
  // Only the registers 0..255 exist: the range is clipped once, then each
  // component keeps the DAC's six bits.
  const int from = std::max(first, 0);
  const int to = std::min(first + std::max(count, 0), 256);
  if (from < to) {
    const std::uint8_t* source = table + 3 * (from - first);
    std::uint8_t* target = registers.data() + 3 * from;
    for (int k = 0; k < 3 * (to - from); ++k) target[k] = source[k] & 0x3F;
  }
  if (state != GraphState::Open || !plottedSinceOpen) return;
  ++framesShown;
  Picture picture = CurrentPicture();
  display->Show(picture);
  for (FrameObserver* observer : observers) observer->OnFrame(picture, framesShown);
}

void AddFrameObserver(FrameObserver* observer) { observers.push_back(observer); }
void SetDisplayFactory(DisplayFactory factory) { displayFactory = std::move(factory); }
void SetDriverFolders(std::vector<std::string> folders) { driverFolders = std::move(folders); }
std::uint64_t FramesShown() { return framesShown; }

GraphState GraphicsState() { return state; }
int ScreenWidth() { return screenWidth; }
int ScreenHeight() { return screenHeight; }
const std::uint8_t* ScreenIndices() { return screen.data(); }
const std::uint8_t* ColourRegisters() { return registers.data(); }

void ResetGraphics() {
  if (display) {
    display->Close();
    display.reset();
  }
  observers.clear();
  displayFactory = nullptr;
  driverFolders.clear();
  framesShown = 0;
  drivers.clear();
  state = GraphState::NeverOpened;
  screen.clear();
  screenWidth = screenHeight = 0;
  registers.fill(0);
  plottedSinceOpen = false;
}

}  // namespace vimba
