// The terminal display: each frame is reduced to dots, two per cell, and the
// cells that changed are written in one write, in the colours the terminal
// can show. Keys are the terminal's bytes, decoded into PC keys; `p` is the
// terminal's Pause key (terminals send nothing for the Pause key itself),
// and "paused" shows beside the picture while it holds (pause_sign.h).
#include "platform/terminal/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/graph/pacer.h"
#include "platform/process/interrupts.h"
#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/colour_mode.h"
#include "platform/terminal/dot_picture.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/pause_sign.h"
#include "platform/terminal/pixel_screen.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

// The terminal's Pause key: the key that types p (lower or upper case).
bool IsPauseKey(const PcKeyEvent& key) { return key.character == 'p' || key.character == 'P'; }

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fps, TerminalGraphics graphics, Scaling scaling)
      : fps_(fps), wanted_(graphics), scaling_(scaling) {}
  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  void Refit();
  bool Pixels() const { return graphics_ != TerminalGraphics::Blocks; }
  void Draw(const Picture& picture);
  bool TakeTerminalBack();
  void Output(std::string_view bytes);
  bool PassKey(const PcKeyEvent& key);
  void HoldUntilNextKey();
  void ShowPauseSign(bool shown);
  void GiveTerminalBack();

  int fps_;
  TerminalGraphics wanted_;
  Scaling scaling_;
  TerminalGraphics graphics_ = TerminalGraphics::Blocks;
  PixelScreen pixels_;
  int width_ = 0, height_ = 0;
  bool open_ = false;
  bool fits_ = false;
  int columns_ = 0, rows_ = 0;  // the terminal's size, when last fitted
  bool signShown_ = false;      // "paused" is on the terminal
  Pacer pacer_{0};
  ColourMode mode_ = ColourMode::TrueColour;
  CellGeometry geometry_;
  FrameWriter writer_;
  TerminalKeyReader reader_;
  Picture shown_{};  // the last picture, as the library holds it
  std::vector<DotColour> dots_;
  std::string out_;
};

bool TerminalDisplay::Open(int width, int height, std::string& reason) {
  width_ = width;
  height_ = height;
  TerminalSize size;
  if (!ReadTerminalSize(STDOUT_FILENO, size)) {
    reason = "standard output is not a terminal";
    return false;
  }
  if (!FitToCells(width, height, size.columns, size.rows, size.cellWidth, size.cellHeight, geometry_)) {
    reason = TooSmallText(size.columns, size.rows);
    return false;
  }
  mode_ = TerminalColourMode();
  std::fflush(stdout);
  if (!BeginTerminalSession(STDIN_FILENO, STDOUT_FILENO, true, reason)) return false;
  InstallTerminalSignals();
  writer_ = FrameWriter(mode_);
  writer_.Reset(geometry_);
  fits_ = true;
  columns_ = size.columns;
  rows_ = size.rows;
  std::string typed;
  graphics_ = pixels_.Start(wanted_, size, writer_.ClearToBlack(), typed);
  if (InterruptPending()) {
    // The break key or a termination signal came while the terminal was
    // asked: the animation has not started, so it ends the program, as it
    // does before any display opens. The display is not open either, so
    // the terminal is given back here first.
    GiveTerminalBack();
    ActOnInterrupts();
    reason = "interrupted";
    return false;
  }
  if (Pixels() && !pixels_.Fit(width, height, size, scaling_)) {
    // Too few pixels for even the smallest sharp picture: the blocks.
    SetGraphicsModes("", "");
    graphics_ = TerminalGraphics::Blocks;
  }
  reader_ = TerminalKeyReader(TerminalInputFd(), [this](const PcKeyEvent& key) { return PassKey(key); });
  reader_.Feed(typed);
  open_ = true;
  pacer_ = Pacer(fps_);
  return true;
}

void TerminalDisplay::Refit() {
  TerminalSize size;
  bool known = ReadTerminalSize(STDOUT_FILENO, size);
  columns_ = size.columns;
  rows_ = size.rows;
  signShown_ = false;  // the next frame clears the terminal
  if (Pixels()) {
    fits_ = known && pixels_.Fit(width_, height_, size, scaling_);
  } else {
    fits_ = known && FitToCells(width_, height_, size.columns, size.rows, size.cellWidth, size.cellHeight, geometry_);
  }
  if (fits_) {
    writer_.Reset(geometry_);
  } else if (known) {
    // Too small for now: the words of the start-up, until it grows again.
    std::string notice;
    AppendCentredText(TooSmallText(size.columns, size.rows), size.columns, size.rows, notice);
    Output(notice);
  }
}

void TerminalDisplay::Output(std::string_view bytes) {
  BeginFrameOutput();
  WriteTerminalOutput(bytes);
  EndFrameOutput();
}

// After a stop, a continue or a change of size: false while the terminal
// belongs to the shell (continued in the background); otherwise re-fitted
// when asked.
bool TerminalDisplay::TakeTerminalBack() {
  if (!TerminalSessionOn()) {
    ReenterTerminalSession();
    if (!TerminalSessionOn()) return false;
    TakeRepaintRequest();
    Refit();
  }
  if (TakeRepaintRequest()) Refit();
  return true;
}

void TerminalDisplay::Draw(const Picture& picture) {
  if (!fits_ || !picture.indices) return;
  if (Pixels()) {
    pixels_.Frame(picture);
    return;
  }
  ReduceToDots(picture, geometry_.dotsWide, geometry_.dotsHigh, mode_, dots_);
  out_.clear();
  writer_.Frame(dots_, out_);
  if (!out_.empty()) Output(out_);
}

void TerminalDisplay::Show(const Picture& picture) {
  if (!open_) return;
  shown_ = picture;
  if (Pixels()) {
    // The frame still being written goes on while the pace is kept.
    pixels_.WriteUntil(pacer_.TakeNextDue());
  } else {
    pacer_.WaitForNextFrame();
  }
  if (!TakeTerminalBack()) return;  // no drawing until it is the foreground again
  Draw(picture);
}

void TerminalDisplay::Close() {
  if (!open_) return;
  open_ = false;
  shown_ = {};
  // A terminal that takes no output (a stalled connection) could show
  // neither the rest of a frame nor the credits: when a termination signal
  // ended the animation, it ends the program instead, as it does when it
  // comes while such a terminal holds up a write; the frame is dropped.
  if (TerminalSessionOn() && !ExitIsUrgent() && !TerminalTakesOutput()) RepeatTerminationSignal();
  pixels_.Finish();
  GiveTerminalBack();
}

void TerminalDisplay::GiveTerminalBack() {
  RemoveTerminalSignals();
  EndTerminalSession();
}

// The Pause key holds first and goes no further.
bool TerminalDisplay::PassKey(const PcKeyEvent& key) {
  if (!IsPauseKey(key)) return true;
  HoldUntilNextKey();
  return false;
}

// Pause holds the program, as the PC's BIOS did, until the next key; that
// key is swallowed. The terminal keeps answering meanwhile: a change of size
// re-fits the held picture, Ctrl-Z and fg work, and the break key, a
// termination signal or the end of the input end the hold. "paused" shows
// beside the picture until then.
void TerminalDisplay::HoldUntilNextKey() {
  while (!reader_.HasKey() && !reader_.Ended() && !InterruptPending()) {
    if (!TakeTerminalBack()) {
      poll(nullptr, 0, 50);
      continue;
    }
    // After a re-fit, the held picture again, and the sign after it; the
    // rest of a picture being written goes on.
    if (!Pixels() || pixels_.Stale()) Draw(shown_);
    if (!signShown_) ShowPauseSign(true);
    if (Pixels()) pixels_.WriteUntil(0);
    reader_.ReadFor(100);
  }
  // Ending on an interrupt or a terminal gone, the screen goes with it.
  if (signShown_ && !InterruptPending() && !reader_.Ended()) ShowPauseSign(false);
  signShown_ = false;
  PcKeyEvent swallowed;
  reader_.TakeKey(swallowed);  // the key that ends the hold
}

// Writes the pause sign, or blanks it, in the cells beside the picture;
// nothing while the terminal is too small for the picture.
void TerminalDisplay::ShowPauseSign(bool shown) {
  signShown_ = shown;
  if (!fits_ || !TerminalSessionOn()) return;
  CellBox picture{geometry_.left, geometry_.top, geometry_.columns, geometry_.rows};
  if (Pixels()) {
    const PixelGeometry& g = pixels_.Geometry();
    picture = {g.left, g.top, g.columns, g.rows};
  }
  const std::optional<SignPlace> place = PlacePauseSign(columns_, rows_, picture);
  if (!place) return;
  std::string bytes;
  AppendPauseSign(*place, mode_, shown, bytes);
  if (Pixels()) {
    pixels_.Append(bytes);
  } else {
    Output(bytes);
    writer_.ForgetCursorAndColours();
  }
}

bool TerminalDisplay::PumpKeys(bool wait) {
  if (reader_.Ended()) return false;
  if (!TerminalSessionOn()) {
    // Reading from the background would stop the process (SIGTTIN).
    if (wait) poll(nullptr, 0, 50);
    return true;
  }
  return reader_.Pump(wait);
}

}  // namespace

bool TerminalInThisBuild() { return true; }

bool TerminalUsable() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term &&
         std::string_view(term) != "dumb";
}

std::unique_ptr<Display> MakeTerminalDisplay(int fps, TerminalGraphics graphics, Scaling scaling, std::string&) {
  return std::make_unique<TerminalDisplay>(fps, graphics, scaling);
}

}  // namespace vimba
