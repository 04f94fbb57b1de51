// The graphics library as the platform sets it up and reads it: which display
// it opens, who hears of each frame, and the screen and registers it holds.
//
// A frame ends with the upload of colour registers after something was
// plotted. There the library counts the frame, has the display show it, and
// then tells every frame observer, in the order they were added.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/display.h"

namespace vimba {

// Hears of the display's life and of every frame. Observers are registered
// at start-up and live for the whole run.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // The display is open.
  virtual void OnOpen(Display& /*display*/) {}
  // Frame `frame` (1, 2, ...) ended with this picture and was shown.
  virtual void OnFrame(const Picture& /*picture*/, std::uint64_t /*frame*/) {}
  // The display is about to close, after `frames` frames. `normal`: the
  // program closed it; otherwise a way out of the program closes it.
  virtual void OnClose(const Picture& /*picture*/, std::uint64_t /*frames*/, bool /*normal*/) {}
};

void AddFrameObserver(FrameObserver* observer);

// Makes the display that InitGraph opens, or null with a reason.
using DisplayFactory = std::function<std::unique_ptr<Display>(std::string& reason)>;
void SetDisplayFactory(DisplayFactory factory);

// Where the open looks for the driver file when it is given the empty path,
// after the current directory and in this order: the program's data folder
// and the folder of the executable, as start-up finds them. A driver file in
// the current directory always wins; the first place that holds a file of
// that name is used, good or bad. None given (the default): the current
// directory alone.
void SetDriverFolders(std::vector<std::string> folders);

enum class GraphState { NeverOpened, Open, Closed };
GraphState GraphicsState();
int ScreenWidth();
int ScreenHeight();
const std::uint8_t* ScreenIndices();
const std::uint8_t* ColourRegisters();  // 256 triples of 6-bit DAC values, 0..63

// Frames shown since the display was opened.
std::uint64_t FramesShown();

// Forgets the driver table, the driver folders, the screen, the registers,
// the frame count, the observers and the display factory (for tests).
void ResetGraphics();

}  // namespace vimba
