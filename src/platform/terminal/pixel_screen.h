// The terminal's real pixels: the picture as a sixel or kitty graphics image,
// fitted to the terminal's size in pixels and the largest image it takes
// (pixel_fit.h): at a whole multiple, or scaled sharp (present/sharp_scale.h,
// as the screensaver's window is), one image a frame.
//
// A frame is many kilobytes, and a terminal (or the connection to it) may
// take them slower than the animation makes them. The frame is written
// without waiting, in as many pieces as the terminal takes, while the
// program goes on; a frame that comes while the last one is still being
// written is skipped. So the animation keeps its pace, keys stay prompt, and
// what the terminal shows is at most a frame or two old: the speed at which
// the terminal takes output decides how many frames it shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph/display.h"
#include "platform/present/frame_convert.h"
#include "platform/present/scaling.h"
#include "platform/present/sharp_scale.h"
#include "platform/terminal/graphics_probe.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/pixel_fit.h"
#include "platform/terminal/sixel_encoder.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

class PixelScreen {
 public:
  // On a session just begun: asks the terminal what it shows (unless
  // `wanted` is Blocks, or Auto behind tmux or screen) and sets the chosen
  // protocol's modes. Returns the protocol; Blocks means this screen is not
  // used. Keys typed meanwhile are appended to `keys`. `clear` is the
  // sequence that clears the terminal to black.
  TerminalGraphics Start(TerminalGraphics wanted, const TerminalSize& size, std::string clear,
                         std::string& keys);

  // Fits the picture to the terminal's size (again), scaled as `scaling`
  // asks; false when it is too small. The next frame clears the terminal and
  // draws the whole picture.
  bool Fit(int width, int height, const TerminalSize& size, Scaling scaling);

  // Starts writing `picture`, unless the last frame is still being written.
  void Frame(const Picture& picture);

  // Writes `bytes` after the frame being written (text around the picture),
  // as the terminal takes them.
  void Append(std::string_view bytes);

  // Writes what the terminal takes of the frame until `dueNs` on the
  // program's clock (0: only what it takes now).
  void WriteUntil(std::int64_t dueNs);

  // Gives up the frame being written (the terminal is given back).
  void Drop();

  // Writes the rest of the frame being written, waiting for the terminal
  // unless the program must end at once (then it is given up).
  void Finish();

  // True when the terminal shows no picture yet (after a fit), or not the
  // last one (it was skipped).
  bool Stale() const { return clearNext_ || behind_; }

  // Where the picture is, once fitted.
  const PixelGeometry& Geometry() const { return geometry_; }

  std::uint64_t FramesShown() const { return shown_; }
  std::uint64_t FramesSkipped() const { return skipped_; }

 private:
  bool Writing() const { return sent_ < pending_.size(); }
  // A sixel terminal that said it has fewer colour registers than the 256.
  bool FewRegisters() const { return kind_ == TerminalGraphics::Sixel && sixelColours_ < 256; }
  void Flush();

  TerminalGraphics kind_ = TerminalGraphics::Blocks;
  int cellWidth_ = 0, cellHeight_ = 0;
  int maxWidth_ = 0, maxHeight_ = 0;  // the largest image the terminal takes; 0: no limit known
  int sixelColours_ = 256;            // the colour registers a sixel image may use
  PixelGeometry geometry_;
  bool fitted_ = false;
  bool clearNext_ = true;
  bool behind_ = false;  // the last frame was skipped
  std::string clear_;
  std::vector<std::uint8_t> scaled_;
  // Sharp: the frame in 32-bit colour, and scaled (rgb_, then
  // shownPixels_). A sixel terminal of fewer registers than the 256 gets
  // the scaled frame in 32-bit colour too (shownPixels_), its colours
  // chosen within its registers.
  ColourTable colourTable_{};
  std::vector<std::uint32_t> rgb_;
  std::vector<std::uint32_t> shownPixels_;
  SharpScaler sharpScaler_;
  SixelEncoder sixel_;
  KittyEncoder kitty_;
  std::string pending_;
  std::size_t sent_ = 0;
  unsigned entries_ = 0;  // the session's entries when the frame began
  std::uint64_t shown_ = 0, skipped_ = 0;
};

}  // namespace vimba
