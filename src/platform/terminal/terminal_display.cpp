// The terminal display: each frame is reduced to dots, two per cell, and the
// cells that changed are written in one write. Keys are the terminal's bytes,
// decoded into PC keys.
#include "platform/terminal/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/clock.h"
#include "platform/host/pacer.h"
#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/dot_picture.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key. Terminals send a key's sequence in one piece; over a network
// the pieces of one sequence travel in one packet.
constexpr std::int64_t kEscapeDelayNs = 50'000'000;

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
  int PollTimeoutMs(bool wait) const;
  bool ReadInput();
  int PushDecoded();

  int fps_;
  int width_ = 0, height_ = 0;
  bool open_ = false;
  bool fits_ = false;
  bool inputEnded_ = false;
  Pacer pacer_{0};
  CellGeometry geometry_;
  FrameWriter writer_;
  KeyDecoder decoder_;
  std::vector<Rgb> dots_;
  std::vector<PcKeyEvent> keys_;
  std::string out_;
  std::int64_t lastInputNs_ = 0;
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
  if (!BeginTerminalSession(STDIN_FILENO, STDOUT_FILENO, reason)) return false;
  InstallTerminalSignals();
  writer_.Reset(geometry_);
  fits_ = true;
  open_ = true;
  inputEnded_ = false;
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
  WriteAllBytes(STDOUT_FILENO, bytes);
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

int TerminalDisplay::PollTimeoutMs(bool wait) const {
  if (!decoder_.Pending()) return wait ? -1 : 0;
  if (!wait) return 0;
  std::int64_t left = lastInputNs_ + kEscapeDelayNs - NowNs();
  return left <= 0 ? 0 : static_cast<int>(left / 1'000'000 + 1);
}

// Reads what the terminal sent; false when it is gone.
bool TerminalDisplay::ReadInput() {
  std::uint8_t bytes[256];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  decoder_.Feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)), keys_);
  lastInputNs_ = NowNs();
  return true;
}

int TerminalDisplay::PushDecoded() {
  int pushed = 0;
  for (const PcKeyEvent& key : keys_) {
    PushKey(key.character, key.scan);
    ++pushed;
  }
  keys_.clear();
  return pushed;
}

bool TerminalDisplay::PumpKeys(bool wait) {
  if (inputEnded_) return false;
  if (!TerminalSessionOn()) {
    // Reading from the background would stop the process (SIGTTIN).
    if (wait) poll(nullptr, 0, 50);
    return true;
  }
  for (;;) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&in, 1, PollTimeoutMs(wait));
    if (ready < 0) return true;  // a signal: the caller looks at the break key
    if (ready > 0 && !ReadInput()) {
      inputEnded_ = true;
      decoder_.Expire(keys_);
      PushDecoded();
      return false;
    }
    if (decoder_.Pending() && NowNs() - lastInputNs_ >= kEscapeDelayNs) decoder_.Expire(keys_);
    if (PushDecoded() > 0 || !wait) return true;
  }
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
