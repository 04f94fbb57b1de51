// The terminal display: each frame is reduced to dots, two per cell, and the
// cells that changed are written in one write. Keys are the terminal's bytes,
// decoded into PC keys.
#include "platform/terminal/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/pacer.h"
#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/dot_picture.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

class TerminalDisplay final : public Display {
 public:
  explicit TerminalDisplay(int fps) : fps_(fps) {}
  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  void Refit();
  void Output(std::string_view bytes);

  int fps_;
  int width_ = 0, height_ = 0;
  bool open_ = false;
  bool fits_ = false;
  Pacer pacer_{0};
  CellGeometry geometry_;
  FrameWriter writer_;
  std::optional<TerminalKeyReader> keys_;
  std::vector<Rgb> dots_;
  std::string out_;
};

std::string SizeText(const TerminalSize& size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

bool TerminalDisplay::Open(int width, int height, std::string& reason) {
  width_ = width;
  height_ = height;
  TerminalSize size;
  if (!ReadTerminalSize(STDOUT_FILENO, size)) {
    reason = "standard output is not a terminal";
    return false;
  }
  if (!FitToCells(width, height, size.columns, size.rows, size.cellWidth, size.cellHeight, geometry_)) {
    reason = "the terminal (" + SizeText(size) + " cells) is too small for the picture; it needs at least " +
             std::to_string(kMinDotsWide) + " x " + std::to_string(kMinDotsHigh / 2) + " cells";
    return false;
  }
  std::fflush(stdout);
  if (!BeginTerminalSession(STDIN_FILENO, STDOUT_FILENO, true, reason)) return false;
  InstallTerminalSignals();
  writer_.Reset(geometry_);
  fits_ = true;
  open_ = true;
  keys_.emplace(STDIN_FILENO);
  pacer_ = Pacer(fps_);
  return true;
}

void TerminalDisplay::Refit() {
  TerminalSize size;
  fits_ = ReadTerminalSize(STDOUT_FILENO, size) &&
          FitToCells(width_, height_, size.columns, size.rows, size.cellWidth, size.cellHeight, geometry_);
  if (fits_) {
    writer_.Reset(geometry_);
  } else {
    Output("\x1b[0;48;2;0;0;0m\x1b[2J");  // too small for now: black until it grows
  }
}

void TerminalDisplay::Output(std::string_view bytes) {
  BeginFrameOutput();
  WriteTerminalOutput(bytes);
  EndFrameOutput();
}

void TerminalDisplay::Show(const Picture& picture) {
  if (!open_) return;
  pacer_.WaitForNextFrame();
  if (!TerminalSessionOn()) {
    // Continued in the background: no drawing until it is the foreground again.
    ReenterTerminalSession();
    if (!TerminalSessionOn()) return;
    TakeRepaintRequest();
    Refit();
  }
  if (TakeRepaintRequest()) Refit();
  if (!fits_) return;
  ReduceToDots(picture, geometry_.dotsWide, geometry_.dotsHigh, dots_);
  out_.clear();
  writer_.Frame(dots_, out_);
  if (!out_.empty()) Output(out_);
}

void TerminalDisplay::Close() {
  if (!open_) return;
  open_ = false;
  RemoveTerminalSignals();
  EndTerminalSession();
}

bool TerminalDisplay::PumpKeys(bool wait) {
  if (!keys_) return false;
  if (!TerminalSessionOn()) {
    // Reading from the background would stop the process (SIGTTIN).
    if (wait) poll(nullptr, 0, 50);
    return true;
  }
  return keys_->Pump(wait);
}

}  // namespace

bool TerminalUsable() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term &&
         std::string_view(term) != "dumb";
}

std::unique_ptr<Display> MakeTerminalDisplay(int fps) {
  return std::make_unique<TerminalDisplay>(fps);
}

}  // namespace vimba
